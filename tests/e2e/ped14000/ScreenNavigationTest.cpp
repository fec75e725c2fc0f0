// PED14000's pages and toolbar through the driver: what each page reads
// for the current record, and how the toolbar follows the current list.
#include <memory>

#include "ScreenSession.h"

using namespace pedweb::e2e;

namespace {

class ScreenNavigationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    ScreenNavigationTest() : s(*server) {}

    static std::unique_ptr<TestServer> server;
    ScreenSession s;
};

std::unique_ptr<TestServer> ScreenNavigationTest::server;

TEST_F(ScreenNavigationTest, FirstActivationReadsTheRecordsAndALaterOneNothing) {
    json log = s.driver.log();
    auto reads = ScreenSession::calls(log, remote::GetPedidoWeb);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], json::array({"T"}));
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["count"], 2);
    s.driver.ok({{"op", "deactivate"}, {"screen", "frmPedWebService"}});
    s.driver.ok({{"op", "activate"}, {"screen", "frmPedWebService"}});
    EXPECT_TRUE(ScreenSession::calls(s.driver.log(), remote::GetPedidoWeb).empty());
}

TEST_F(ScreenNavigationTest, ClientPageReadsTheAuxiliaryListOnlyForS) {
    s.driver.log();
    s.select("pgcPadrao", "tshDados");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::methods(log), ScreenSession::named({remote::GetCliePedWeb}));
    EXPECT_EQ(ScreenSession::calls(log, remote::GetCliePedWeb)[0], json::array({"0001", "T"}));
    EXPECT_FALSE(s.driver.inspect("dbgClieAux")["visible"].get<bool>());
    EXPECT_FALSE(s.driver.inspect("splClie")["visible"].get<bool>());

    s.select("pgcPadrao", "tshPadrao");
    s.cell("dbgPadrao", 1, "DSWEBSERVICE");
    s.select("pgcPadrao", "tshDados");
    log = s.driver.log();
    EXPECT_EQ(ScreenSession::methods(log),
              (ScreenSession::named({remote::GetClieAux, remote::GetCliePedWeb})));
    EXPECT_TRUE(s.driver.inspect("dbgClieAux")["visible"].get<bool>());
    EXPECT_GT(s.driver.dataset("cdsClieAux")["count"].get<int>(), 0);
}

TEST_F(ScreenNavigationTest, SubPagesReadTheirListsForTheCurrentRows) {
    s.select("pgcPadrao", "tshDados");
    s.select("pgcDados", "tshProduto");
    s.cell("dbgProduto", 2, "CDARVPROD");
    s.driver.log();
    s.select("pgcProdutos", "tshFoto");
    json log = s.driver.log();
    ASSERT_EQ(ScreenSession::methods(log), ScreenSession::named({remote::GetFotoPedWeb}));
    const std::string third = s.current("cdsProdPedWeb")["CDPRODUTO"];
    EXPECT_EQ(ScreenSession::calls(log, remote::GetFotoPedWeb)[0], json::array({"0001", third, "T"}));

    // Coming back through the main page control reads the products again
    // and the photos of the first one.
    s.select("pgcPadrao", "tshPadrao");
    s.select("pgcPadrao", "tshDados");
    log = s.driver.log();
    EXPECT_EQ(ScreenSession::methods(log),
              (ScreenSession::named({remote::GetProdPedWeb, remote::GetFotoPedWeb})));
    EXPECT_EQ(ScreenSession::calls(log, remote::GetProdPedWeb)[0], json::array({"0001", "T", "01"}));
    EXPECT_EQ(ScreenSession::calls(log, remote::GetFotoPedWeb)[0][1],
              s.driver.dataset("cdsProdPedWeb")["rows"][0]["CDPRODUTO"]);

    s.select("pgcProdutos", "tshProd");
    EXPECT_TRUE(ScreenSession::methods(s.driver.log()).empty());
    s.select("pgcDados", "tshModPgto");
    EXPECT_EQ(ScreenSession::calls(s.driver.log(), remote::GetModPedWeb)[0], json::array({"0001", "T"}));

    s.select("pgcDados", "tshPedidos");
    EXPECT_EQ(ScreenSession::calls(s.driver.log(), remote::GetPedPedWeb)[0], json::array({"0001", "T"}));
    s.cell("dbgPed", 1, "NRPEDIDO");
    const std::string order = s.current("cdsPedPedWeb")["NRPEDIDO"];
    s.select("pgcPedidos", "tshItem");
    EXPECT_EQ(ScreenSession::calls(s.driver.log(), remote::GetItemPedWeb)[0],
              json::array({"0001", order, "T"}));
}

TEST_F(ScreenNavigationTest, RefreshKeepsTheRecordOnTheFormPageAndNotOnTheList) {
    s.cell("dbgPadrao", 1, "DSWEBSERVICE");
    s.click("mnuProdutos");
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");
    EXPECT_TRUE(s.driver.inspect("mnuProdutos")["checked"].get<bool>());
    EXPECT_FALSE(s.driver.inspect("mnuMeta")["checked"].get<bool>());
    s.click("sbtVerificar");
    EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0002");
    s.click("mnuMeta");
    s.click("sbtVerificar");
    EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0001");
}

TEST_F(ScreenNavigationTest, ToolbarFollowsTheHeaderWhileInserting) {
    auto commands = [&] {
        std::vector<bool> on;
        for (const char* b :
             {"sbtIncluir", "sbtAlterar", "sbtExcluir", "sbtProcurar", "sbtVerificar",
              "sbtConfirmar", "sbtCancelar", "sbtCadAuto", "mnuCadAuto", "dbnPadrao", "tshDados"})
            on.push_back(s.enabled(b));
        return on;
    };
    using V = std::vector<bool>;
    EXPECT_EQ(commands(), (V{1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1}));
    s.click("sbtIncluir");
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");
    EXPECT_EQ(s.focused(), "dbeNRSEQWEBSERVICE");
    EXPECT_EQ(commands(), (V{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(s.driver.inspect("tshPadrao")["enabled"].get<bool>());

    // Cancel answered No changes nothing; Yes drops the new record.
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "No");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "insert");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "browse");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["count"], 2);
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshPadrao");
    EXPECT_FALSE(s.enabled("dbeNRSEQWEBSERVICE"));
    EXPECT_EQ(commands(), (V{1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1}));
}

TEST_F(ScreenNavigationTest, DeleteAnsweredNoChangesNothing) {
    s.driver.log();
    json ask = s.answer({{"op", "click"}, {"control", "sbtExcluir"}}, "No");
    EXPECT_FALSE(ask.value("text", "").empty());
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["count"], 2);
    EXPECT_TRUE(ScreenSession::methods(s.driver.log()).empty());
}

// The menu's Incluir (Ctrl+Insert) wins over the copy key it also is.
TEST_F(ScreenNavigationTest, CtrlInsertIncludesFromTheGridWithTheFocus) {
    s.key("dbgPadrao", "Ctrl+Insert");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "insert");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    s.select("pgcPadrao", "tshDados");
    s.key("dbgCliente", "Ctrl+Insert");
    EXPECT_EQ(s.driver.dataset("cdsCliePedWeb")["state"], "insert");
    EXPECT_EQ(s.driver.dataset("cdsCliePedWeb")["change_count"], 0);
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Enter on a question that would destroy something answers Não: the
// record, the list and the change typed are all still there.
TEST_F(ScreenNavigationTest, EnterOnDestructiveQuestionsDestroysNothing) {
    json ask = s.driver.requestUntilEvent({{"op", "click"}, {"control", "sbtExcluir"}});
    EXPECT_EQ(ask["default"], "No");
    const std::string text = ask["text"];
    EXPECT_EQ(text.rfind("Confirma a exclusão do registro?\n", 0), 0u) << text;
    s.key("dbgPadrao", "Enter");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["count"], 2);

    s.click("sbtIncluir");
    s.type("dbeDSWEBSERVICE", "Nova loja");
    ask = s.driver.requestUntilEvent({{"op", "click"}, {"control", "sbtCancelar"}});
    EXPECT_EQ(ask["text"], "Confirma o cancelamento das alterações?");
    EXPECT_EQ(ask["default"], "No");
    s.key("dbeDSWEBSERVICE", "Enter");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "insert");
    EXPECT_EQ(s.driver.inspect("dbeDSWEBSERVICE")["text"], "Nova loja");
    std::vector<std::string> answers;
    for (const auto& e : entriesOfType(s.driver.log(), "ask")) answers.push_back(e["answer"]);
    EXPECT_EQ(answers, (std::vector<std::string>{"No", "No"}));
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Without the mouse: the screen opens with the keyboard on a control; the
// pages are reached with Ctrl+PageDown / Ctrl+PageUp from the grid or the
// tabs, Ctrl+Tab leaves a grid, Enter in an edit goes on to the next
// control, F1 is the screen's help and Ctrl+F4 closes it.
TEST_F(ScreenNavigationTest, PagesHelpAndCloseAreReachedWithTheKeyboard) {
    EXPECT_EQ(s.focused(), "pgcPadrao");  // the first control: the page tabs
    s.driver.ok({{"op", "focus"}, {"control", "dbgPadrao"}});
    s.key("dbgPadrao", "Ctrl+Tab");
    EXPECT_NE(s.focused(), "dbgPadrao");
    s.key("dbgPadrao", "Ctrl+PageDown");
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");
    EXPECT_EQ(s.focused(), "pgcPadrao");  // the grid went with its page: the keyboard is on the tabs
    s.key("pgcPadrao", "Ctrl+PageDown");
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshDados");
    s.key("pgcDados", "Ctrl+PageDown");
    EXPECT_EQ(s.activePage("pgcDados"), "tshProduto");
    s.key("pgcDados", "Ctrl+PageUp");
    EXPECT_EQ(s.activePage("pgcDados"), "tshCliente");
    s.key("pgcPadrao", "Ctrl+PageUp");
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");

    s.click("sbtIncluir");
    s.driver.ok({{"op", "focus"}, {"control", "dbeNRSEQWEBSERVICE"}});
    s.key("dbeNRSEQWEBSERVICE", "Tab");
    const std::string next = s.focused();
    s.driver.ok({{"op", "focus"}, {"control", "dbeNRSEQWEBSERVICE"}});
    s.key("dbeNRSEQWEBSERVICE", "Enter");
    EXPECT_EQ(s.focused(), next);
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");

    s.driver.log();
    s.key("pgcPadrao", "F1");
    const auto shown = ScreenSession::messages(s.driver.log());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Ajuda da tela PED14000", 0), 0u) << shown[0];
    // The real help: what each page is for, and the keys as the menus hold them.
    for (const char* said : {"Formulário:", "Dados → Clientes:", "Dados → Produtos:", "Fotos",
                             "Dados → Modalidade:", "Dados → Pedidos:", "Cadastro Automático:",
                             "Ctrl+Insert — Incluir", "F5 — Atualizar", "Ctrl+S — Confirmar",
                             "F1 — Ajuda da tela", "Ctrl+A — Cadastro Automático",
                             "Ctrl+PgDn"})
        EXPECT_NE(shown[0].find(said), std::string::npos) << said << "\n" << shown[0];
    s.key("pgcPadrao", "Ctrl+F4");
    EXPECT_TRUE(s.driver.ok({{"op", "screens"}})["screens"].empty());
}

// Operação → Dados reaches the data page and each of its sub-pages without
// the tabs: the page is shown, its list read once for the current record,
// the keyboard is on its grid; the entries are off while the page cannot
// be picked (a record being typed, the photos without a product row).
TEST_F(ScreenNavigationTest, OperacaoMenuShowsTheDataPageAndEachSubPage) {
    struct Entry {
        const char* item;
        const char* pageControl;
        const char* page;
        const char* grid;
        pedweb::protocol::Method read;
    };
    for (Entry e : {Entry{"mnuDadosModalidade", "pgcDados", "tshModPgto", "dbgMod", remote::GetModPedWeb},
                    Entry{"mnuDadosClientes", "pgcDados", "tshCliente", "dbgCliente", remote::GetCliePedWeb},
                    Entry{"mnuDadosProdutos", "pgcProdutos", "tshProd", "dbgProduto", remote::GetProdPedWeb},
                    Entry{"mnuDadosFotos", "pgcProdutos", "tshFoto", "dbgFoto", remote::GetFotoPedWeb},
                    Entry{"mnuDadosPedidos", "pgcPedidos", "tshPed", "dbgPed", remote::GetPedPedWeb},
                    Entry{"mnuDadosItens", "pgcPedidos", "tshItem", "dbgItem", remote::GetItemPedWeb}}) {
        SCOPED_TRACE(e.item);
        s.click("mnuMeta");  // from the list page each time
        s.driver.log();
        s.click(e.item);
        EXPECT_EQ(s.activePage("pgcPadrao"), "tshDados");
        EXPECT_EQ(s.activePage(e.pageControl), e.page);
        EXPECT_EQ(s.focused(), e.grid);
        const json log = s.driver.log();
        EXPECT_EQ(ScreenSession::calls(log, e.read).size(), 1u) << log.dump();
        EXPECT_EQ(ScreenSession::calls(log, e.read).at(0).at(0), "0001");
    }
    s.click("mnuMeta");
    s.click("sbtIncluir");
    for (const char* off : {"mnuDados", "mnuDadosClientes", "mnuDadosFotos"})
        EXPECT_FALSE(s.enabled(off)) << off;
    s.driver.request({{"op", "click"}, {"control", "mnuDadosClientes"}});
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    EXPECT_TRUE(s.enabled("mnuDadosClientes"));
}

// A menu entry that changes the page never leaves the keyboard on a
// control of the page it hid: it lands on one a person can use, so the
// next shortcut works.
TEST_F(ScreenNavigationTest, KeyboardStaysInSightWhenAMenuEntryChangesThePage) {
    for (const char* entry : {"mnuProdutos", "mnuMeta"}) {
        SCOPED_TRACE(entry);
        s.click("mnuDadosModalidade");
        ASSERT_EQ(s.focused(), "dbgMod");
        s.click(entry);
        const std::string now = s.focused();
        ASSERT_FALSE(now.empty());
        EXPECT_TRUE(s.driver.inspect(now)["usable"].get<bool>()) << now;
    }
}

// Ctrl+A is the screen's Cadastro Automático wherever that entry can be
// used: from a grid whose cell can be edited and from a form edit; only
// while a record is being typed (the entry off) does it select the text.
TEST_F(ScreenNavigationTest, CtrlAIsTheAutomaticRegistrationWhereverItCanRun) {
    struct Place {
        const char* page;  // of pgcPadrao
        const char* control;
    };
    for (Place p : {Place{"tshDados", "dbgCliente"}, Place{"tshPadrao", "dbgPadrao"},
                    Place{"tshFormulario", "dbeDSWEBSERVICE"}}) {
        SCOPED_TRACE(p.control);
        s.select("pgcPadrao", p.page);
        if (std::string(p.control).rfind("dbg", 0) == 0) {
            s.cell(p.control, 0, p.control == std::string("dbgCliente") ? "NRINSJURCLIE" : "DSWEBSERVICE");
            ASSERT_TRUE(s.driver.inspect(p.control)["editing"].get<bool>());
        }
        json ev = s.driver.requestUntilEvent(
            {{"op", "key"}, {"control", p.control}, {"key", "Ctrl+A"}});
        ASSERT_EQ(ev.value("event", ""), "modal") << ev.dump();
        EXPECT_EQ(ev["screen"], "frmCadAuto");
        s.driver.ok({{"op", "key"}, {"screen", "frmCadAuto"}, {"control", "medWeb"}, {"key", "Escape"}});
    }

    s.click("sbtAlterar");
    s.key("dbeDSWEBSERVICE", "Ctrl+A");
    EXPECT_TRUE(s.driver.ok({{"op", "screens"}})["screens"].size() == 1u);
    s.type("dbeDSWEBSERVICE", "Loja Nova");
    EXPECT_EQ(s.driver.inspect("dbeDSWEBSERVICE")["text"], "Loja Nova");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Procurar finds what people type: a code as the form pads it, a text
// whatever its letter case and accents, its beginning; nothing else moves
// the current record.
TEST_F(ScreenNavigationTest, SearchFindsCodesAsTheFormPadsThem) {
    struct Case {
        const char* field;
        const char* typed;
        const char* found;  // NRSEQWEBSERVICE of the current record after it
    };
    for (Case c : {Case{"NRSEQWEBSERVICE", "2", "0002"}, Case{"NRSEQWEBSERVICE", "01", "0001"},
                   Case{"NRSEQWEBSERVICE", "0002", "0002"}, Case{"NRSEQWEBSERVICE", "7", "0001"},
                   Case{"DSWEBSERVICE", "portal atacado exemplo", "0002"},
                   Case{"DSWEBSERVICE", "Loja", "0001"}}) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.typed);
        s.cell("dbgPadrao", 0, "DSWEBSERVICE");
        json ev = s.driver.requestUntilEvent({{"op", "click"}, {"control", "sbtProcurar"}});
        ASSERT_EQ(ev.value("kind", ""), "search") << ev.dump();
        s.driver.ok({{"op", "dialog"}, {"find", {{c.field, c.typed}}}});
        EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], json(c.found));
    }
}

TEST_F(ScreenNavigationTest, DetailListDrivesTheToolbarAndTheFooter) {
    s.select("pgcPadrao", "tshDados");
    EXPECT_EQ(s.driver.inspect("dbnPadrao")["datasource"], "dtsCliePedWeb");
    s.click("sbtIncluir");
    EXPECT_EQ(s.driver.dataset("cdsCliePedWeb")["state"], "insert");
    EXPECT_TRUE(s.enabled("sbtConfirmar"));
    EXPECT_FALSE(s.enabled("sbtIncluir"));
    s.select("pgcDados", "tshPedidos");
    // The order list only shows: search and refresh stay on, editing off.
    EXPECT_TRUE(s.enabled("sbtProcurar"));
    EXPECT_TRUE(s.enabled("sbtVerificar"));
    EXPECT_FALSE(s.enabled("sbtIncluir"));
    EXPECT_EQ(s.driver.inspect("dbtNome")["datasource"], "dtsPedPedWeb");
}

TEST_F(ScreenNavigationTest, PrintStartsDisabledAndAutoRegistrationHasItsHintAndShortcut) {
    EXPECT_FALSE(s.enabled("sbtImprimir"));
    EXPECT_EQ(s.driver.inspect("sbtCadAuto")["hint"], "Cadastro Automático");
    EXPECT_EQ(s.driver.inspect("mnuCadAuto")["shortcut"], "Ctrl+A");
}

// A read that fails leaves its list as it was and hides the busy indicator.
TEST(ScreenReadFailure, FailedReadKeepsTheListAndHidesTheBusyIndicator) {
    auto server = std::make_unique<TestServer>();
    ScreenSession s(*server);
    json before = s.driver.dataset("cdsPedidoWeb")["rows"];
    s.driver.log();
    server.reset();
    s.click("sbtVerificar");
    json log = s.driver.log();
    EXPECT_FALSE(ScreenSession::messages(log).empty());
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["rows"], before);
}

}  // namespace
