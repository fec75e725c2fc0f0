// PED14001's selections: the preset, the lookups, the groups and the pick
// lists, as a person uses them.
#include "CadAutoFixture.h"

namespace pedweb::e2e {
namespace {

using SelectionTest = CadAutoTest;

TEST_F(SelectionTest, OpensOnPed14000sRecordWithEveryGroupOnTodos) {
    EXPECT_EQ(inspect("lblCodTela")["caption"], "PED14001");
    EXPECT_EQ(inspect("medWeb")["text"], "0001");
    EXPECT_EQ(inspect("edtWeb")["text"], "Loja Virtual Exemplo");
    EXPECT_EQ(inspect("medPreco")["text"], "01");
    EXPECT_EQ(inspect("edtPreco")["text"], "Tabela Varejo");
    for (const char* c : {"rbtTCliente", "rbtTMod", "rbtTProd", "chbClie", "chbMod", "chbProd"})
        EXPECT_TRUE(inspect(c)["checked"].get<bool>()) << c;
    for (const char* c : {"sbtCliente", "sbtMod", "sbtProd", "medProdIni", "btpPesqProdFinal",
                          "edtWeb", "edtNmProdIni"})
        EXPECT_FALSE(inspect(c)["usable"].get<bool>()) << c;
}

TEST_F(SelectionTest, ChangingACodeClearsItsDescription) {
    type("medWeb", "9");
    EXPECT_EQ(inspect("edtWeb")["text"], "");
    EXPECT_EQ(inspect("edtPreco")["text"], "Tabela Varejo");
    clear("medPreco");
    EXPECT_EQ(inspect("edtPreco")["text"], "");
}

TEST_F(SelectionTest, ChoosingAWebServiceAlsoChoosesItsPriceTable) {
    json event = openingDialog({{"op", "click"}, {"control", "btnWeb"}});
    EXPECT_EQ(event["kind"], "lookup");
    EXPECT_EQ(event["title"], "Web Service");
    answer({{"pick", {{"NRSEQWEBSERVICE", "0002"}}}});
    EXPECT_EQ(inspect("medWeb")["text"], "0002");
    EXPECT_EQ(inspect("edtWeb")["text"], "Portal Atacado Exemplo");
    EXPECT_EQ(inspect("medPreco")["text"], "02");
    EXPECT_EQ(inspect("edtPreco")["text"], "Tabela Atacado");

    openingDialog({{"op", "click"}, {"control", "btnPreco"}});
    answer({{"pick", {{"CDPRECOBASE", "01"}}}});
    EXPECT_EQ(inspect("medPreco")["text"], "01");
    EXPECT_EQ(inspect("edtPreco")["text"], "Tabela Varejo");
    json log = driver->log();
    ASSERT_EQ(calls(log, remote::GetWeb).size(), 1u);
    EXPECT_EQ(calls(log, remote::GetWeb)[0]["args"], json::array({"T"}));
    EXPECT_EQ(calls(log, remote::GetPreco)[0]["args"], json::array({"T"}));
}

TEST_F(SelectionTest, GroupCheckBoxRestoresWhatItsRadioButtonsCallFor) {
    click("rbtIntervalo");
    type("medProdIni", "09090001");
    type("medProdFin", "09090002");
    click("chbProd");
    for (const char* c : {"rbtTProd", "rbtLProd", "medProdIni", "btpPesqProdInicial", "sbtProd"})
        EXPECT_FALSE(inspect(c)["enabled"].get<bool>()) << c;

    click("chbProd");
    for (const char* c :
         {"rbtTProd", "medProdIni", "medProdFin", "btpPesqProdFinal", "lblProdFinal"})
        EXPECT_TRUE(inspect(c)["usable"].get<bool>()) << c;
    EXPECT_FALSE(inspect("sbtProd")["enabled"].get<bool>());
    EXPECT_FALSE(inspect("edtNmProdIni")["enabled"].get<bool>());
    EXPECT_FALSE(inspect("edtNmProdFin")["enabled"].get<bool>());

    // Back to "Todos": the range is disabled but keeps what was typed and found.
    click("rbtTProd");
    EXPECT_FALSE(inspect("medProdIni")["enabled"].get<bool>());
    EXPECT_EQ(inspect("medProdIni")["text"], "09.09.0001");
    EXPECT_EQ(inspect("edtNmProdIni")["text"], "Produto de teste inicial");

    click("rbtLCliente");
    EXPECT_TRUE(inspect("sbtCliente")["usable"].get<bool>());
    click("chbClie");
    EXPECT_FALSE(inspect("sbtCliente")["enabled"].get<bool>());
    click("chbClie");
    EXPECT_TRUE(inspect("sbtCliente")["usable"].get<bool>());
}

TEST_F(SelectionTest, F9RunsThePickListOnlyOnTheListaButton) {
    on({{"op", "key"}, {"control", "rbtTCliente"}, {"key", "F9"}});
    EXPECT_TRUE(calls(driver->log(), remote::GetCliente).empty());

    click("rbtLMod");
    json event = openingDialog({{"op", "key"}, {"control", "rbtLMod"}, {"key", "F9"}});
    EXPECT_EQ(event["kind"], "picklist");
    EXPECT_EQ(event["dataset"], "cdsMod");
    EXPECT_EQ(event["key"], "CDMODPGTO");
    EXPECT_EQ(event["title"], "MODALIDADE");
    EXPECT_EQ(event["rows"].size(), 6u);
    answer({{"cancel", true}});
    EXPECT_EQ(calls(driver->log(), remote::GetMod).size(), 1u);
}

TEST_F(SelectionTest, ClientPickListOffersTheClientsWithTheirDocumentsFormatted) {
    click("rbtLCliente");
    json event = openingDialog({{"op", "click"}, {"control", "sbtCliente"}});
    EXPECT_EQ(event["dataset"], "cdsCliente");
    EXPECT_EQ(event["key"], "CDCLIENTE");
    answer({{"cancel", true}});
    json clients = driver->dataset("cdsCliente", true);
    ASSERT_GT(clients["count"].get<int>(), 0);
    for (std::size_t i = 0; i < clients["rows"].size(); ++i) {
        const json& row = clients["rows"][i];
        if (row["IDTPIJURCLIE"] != "J") continue;
        const std::string shown = clients["display_rows"][i]["NRINSJURCLIE"];
        EXPECT_EQ(shown.size(), 18u) << shown;  // 99.999.999/9999-99
        EXPECT_EQ(shown.substr(2, 1) + shown.substr(10, 1), "./") << shown;
        break;
    }
}

// Whether a client row's names contain the text, letters' case and
// accents aside as far as the cases below need (plain ASCII text).
bool namesContain(const json& row, const std::string& text) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const char* field : {"NMRAZSOCCLIE", "NMFANTCLIE"})
        if (row[field].is_string() && lower(row[field]).find(text) != std::string::npos) return true;
    return false;
}

// The filter takes what is typed, spaces included; marking is the list's,
// never the filter's.
TEST_F(SelectionTest, TwoWordFilterIsTypedAndMarksNothing) {
    click("rbtLCliente");
    json event = openingDialog({{"op", "click"}, {"control", "sbtCliente"}});
    const std::size_t all = event["rows"].size();
    json shown = driver->ok({{"op", "dialog"}, {"type", "padaria s"}});
    EXPECT_EQ(shown["kind"], "picklist");
    EXPECT_EQ(shown["marked"], json::array());
    ASSERT_GT(shown["rows"].size(), 0u);
    EXPECT_LT(shown["rows"].size(), all);
    for (const auto& row : shown["rows"]) EXPECT_TRUE(namesContain(row, "padaria s")) << row.dump();
    const std::string chosen = shown["rows"][0]["CDCLIENTE"];
    answer({{"mark", {chosen}}});
    const auto answered = entriesOfType(driver->log(), "picklist");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]["answer"], json::array({chosen}));
}

// A picked list is still marked when its pick list opens again, Enter there
// keeps it, and its "Lista" button says how many codes it holds, also in a
// later opening of the dialog.
TEST_F(SelectionTest, ReopenedPickListShowsWhatIsStillMarkedAndListaCountsIt) {
    click("rbtLMod");
    EXPECT_EQ(inspect("rbtLMod")["caption"], "Lista");
    pick({{"op", "click"}, {"control", "sbtMod"}}, {"00002", "00004"});
    EXPECT_EQ(inspect("rbtLMod")["caption"], "Lista (2)");
    EXPECT_EQ(inspect("rbtLCliente")["caption"], "Lista");

    const json marked = json::array({"00002", "00004"});
    driver->log();
    json event = openingDialog({{"op", "click"}, {"control", "sbtMod"}});
    EXPECT_EQ(event["marked"], marked);
    // What the dialog itself shows marked.
    EXPECT_EQ(driver->ok({{"op", "dialog"}, {"type", ""}})["marked"], marked);
    driver->clearEvents();  // the view is written as an event too
    on({{"op", "key"}, {"control", "rbtLMod"}, {"key", "Enter"}});
    const auto answered = entriesOfType(driver->log(), "picklist");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]["answer"], marked);
    EXPECT_EQ(inspect("rbtLMod")["caption"], "Lista (2)");
    // An answer is the whole list: a marked key left out of it is unmarked.
    pick({{"op", "click"}, {"control", "sbtMod"}}, {"00004"});
    EXPECT_EQ(inspect("rbtLMod")["caption"], "Lista (1)");

    click("sbtFechar");
    openDialog();
    EXPECT_EQ(inspect("rbtLMod")["caption"], "Lista (1)");
    // A confirmation with "Todos" replaces the list: the count goes.
    click("rbtTMod");
    click("chbClie");
    click("chbProd");
    confirm();
    openDialog();
    EXPECT_EQ(inspect("rbtLMod")["caption"], "Lista");
}

// Letters are found whatever their case and accents, both ways.
TEST_F(SelectionTest, FilterIgnoresCaseAndAccents) {
    click("rbtLCliente");
    openingDialog({{"op", "click"}, {"control", "sbtCliente"}});
    json plain = driver->ok({{"op", "dialog"}, {"type", "GONCALVES"}});
    ASSERT_GT(plain["rows"].size(), 0u);
    for (const auto& row : plain["rows"]) EXPECT_TRUE(namesContain(row, "gon")) << row.dump();
    answer({{"cancel", true}});
    openingDialog({{"op", "click"}, {"control", "sbtCliente"}});
    json accented = driver->ok({{"op", "dialog"}, {"type", "gonçalves"}});
    EXPECT_EQ(accented["rows"], plain["rows"]);
    answer({{"cancel", true}});
}

// The dialog opens with the keyboard on its first control; Escape closes it.
TEST_F(SelectionTest, OpensOnItsFirstControlAndEscapeCloses) {
    EXPECT_EQ(focused(), "medWeb");
    on({{"op", "key"}, {"control", "medWeb"}, {"key", "Escape"}});
    EXPECT_FALSE(dialogOpen());
}

// Each key sent while a lookup is open reaches it: moving in the list
// leaves it open, and only Escape closes it.
TEST_F(SelectionTest, EveryKeySentToAnOpenLookupReachesIt) {
    json event = openingDialog({{"op", "click"}, {"control", "btnWeb"}});
    ASSERT_EQ(event["kind"], "lookup");
    on({{"op", "key"}, {"control", "medWeb"}, {"key", "Down"}});
    EXPECT_TRUE(entriesOfType(driver->log(), "lookup").empty());
    on({{"op", "key"}, {"control", "medWeb"}, {"key", "Escape"}});
    const auto closed = entriesOfType(driver->log(), "lookup");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["answer"], "cancel");
}

struct ProductOpener {
    const char* name;
    const char* radio;
    const char* control;
};

void PrintTo(const ProductOpener& o, std::ostream* os) {
    *os << o.name;
}

class ProductListTest : public CadAutoTest, public ::testing::WithParamInterface<ProductOpener> {};

TEST_P(ProductListTest, NeedsAPriceTableBeforeAnyRead) {
    clear("medPreco");
    click(GetParam().radio);
    click(GetParam().control);
    json log = driver->log();
    EXPECT_EQ(messages(log, "error"),
              std::vector<std::string>{"Tabela de preço deve ser informada."});
    EXPECT_TRUE(calls(log, remote::GetProd).empty());
    EXPECT_EQ(focused(), "medPreco");
}

INSTANTIATE_TEST_SUITE_P(
    Openers, ProductListTest,
    ::testing::Values(ProductOpener{"pick_list", "rbtLProd", "sbtProd"},
                      ProductOpener{"initial_lookup", "rbtIntervalo", "btpPesqProdInicial"},
                      ProductOpener{"final_lookup", "rbtIntervalo", "btpPesqProdFinal"}),
    [](const auto& info) { return std::string(info.param.name); });

bool markColumnVisible(const json& dataset) {
    for (const auto& f : dataset["fields"])
        if (f["name"] == "IDMARCADO") return f["visible"].get<bool>();
    ADD_FAILURE() << "no IDMARCADO field";
    return false;
}

TEST_F(SelectionTest, MarkColumnShowsInThePickListOnlyAndTheRangeLookupFillsCodeAndName) {
    click("rbtLProd");
    json event = openingDialog({{"op", "click"}, {"control", "sbtProd"}});
    EXPECT_EQ(event["kind"], "picklist");
    EXPECT_EQ(event["title"], "Produto");
    answer({{"cancel", true}});
    EXPECT_TRUE(markColumnVisible(driver->dataset("cdsProd")));

    click("rbtIntervalo");
    event = openingDialog({{"op", "click"}, {"control", "btpPesqProdInicial"}});
    EXPECT_EQ(event["kind"], "lookup");
    EXPECT_EQ(event["title"], "Produto");
    EXPECT_FALSE(markColumnVisible(driver->dataset("cdsProd")));
    answer({{"pick", {{"CDPRODUTO", "900001"}}}});
    EXPECT_EQ(inspect("medProdIni")["text"], "09.09.0001");
    EXPECT_EQ(inspect("edtNmProdIni")["text"], "Produto de teste inicial");
    for (const auto& call : calls(driver->log(), remote::GetProd))
        EXPECT_EQ(call["args"], json::array({"01", "T"}));
}

TEST_F(SelectionTest, TypedRangeCodeMustBeAProductAndBringsItsName) {
    click("rbtIntervalo");
    type("medProdIni", "09099999");
    focus("medProdFin");
    json log = driver->log();
    EXPECT_EQ(messages(log, "error"), std::vector<std::string>{"Produto não cadastrado."});
    EXPECT_EQ(focused(), "medProdIni");
    auto sql = entriesOfType(log, "sql");
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_EQ(sql[0]["query"], "qryValidaProd");

    clear("medProdIni");
    type("medProdIni", "09090002");
    focus("medProdFin");
    EXPECT_TRUE(messages(driver->log(), "error").empty());
    EXPECT_EQ(focused(), "medProdFin");
    EXPECT_EQ(inspect("edtNmProdIni")["text"], "Produto de teste final");

    // Leaving a blank code checks nothing.
    focus("medProdIni");
    EXPECT_TRUE(entriesOfType(driver->log(), "sql").empty());
}

TEST_F(SelectionTest, LeavingTheProductGroupChecksTheRangeOrder) {
    click("rbtIntervalo");
    type("medProdIni", "09090002");
    focus("medWeb");  // the final code is blank, so it sorts first
    EXPECT_EQ(
        messages(driver->log(), "error"),
        std::vector<std::string>{"Produto inicial deve ser menor ou igual ao produto final."});
    EXPECT_EQ(focused(), "medProdIni");

    type("medProdFin", "09090002");
    focus("medWeb");
    EXPECT_TRUE(messages(driver->log(), "error").empty());
    EXPECT_EQ(focused(), "medWeb");
}

}  // namespace
}  // namespace pedweb::e2e

namespace pedweb::e2e {
namespace {

// The keyboard in the dialog: the first click lands the focus in the edit
// clicked, and Tab and Shift+Tab go round the controls that can be used
// now, in the screen's order: the lookup buttons beside their edits and the
// search button of a group on "Lista" among them (the range edits and their
// buttons join while "Intervalo" is chosen); disabled descriptions never do.
class TabOrderTest : public CadAutoTest {
  protected:
    std::vector<std::string> walk(const char* key, std::size_t steps) {
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < steps; ++i) {
            on({{"op", "key"}, {"control", focused()}, {"key", key}});
            seen.push_back(focused());
            EXPECT_TRUE(inspect(seen.back())["usable"].get<bool>()) << seen.back();
        }
        return seen;
    }
};

TEST_F(TabOrderTest, FirstClickFocusesAndTabGoesRoundTheUsableControls) {
    focus("medWeb");
    ASSERT_EQ(driver->ok({{"op", "focused"}})["control"], "medWeb");
    const std::vector<std::string> round{"btnWeb",  "medPreco", "btnPreco", "chbClie",
                                         "rbtTCliente", "rbtLCliente", "chbMod", "rbtTMod",
                                         "rbtLMod", "chbProd", "rbtTProd", "rbtIntervalo",
                                         "rbtLProd", "medWeb"};
    EXPECT_EQ(walk("Tab", round.size()), round);
    std::vector<std::string> back(round.rbegin() + 1, round.rend());
    back.push_back("medWeb");
    EXPECT_EQ(walk("Shift+Tab", back.size()), back);

    click("rbtIntervalo");
    click("rbtLCliente");
    focus("medWeb");
    const std::vector<std::string> ranged{
        "btnWeb",     "medPreco",     "btnPreco",   "chbClie",
        "rbtTCliente", "rbtLCliente", "sbtCliente", "chbMod",
        "rbtTMod",    "rbtLMod",      "chbProd",    "rbtTProd",
        "rbtIntervalo", "medProdIni", "btpPesqProdInicial", "medProdFin",
        "btpPesqProdFinal", "rbtLProd", "medWeb"};
    EXPECT_EQ(walk("Tab", ranged.size()), ranged);
}

// A lookup or search button reached with Tab is pressed with Space or
// Enter (Enter there is the button's, not Confirmar's); Ctrl+Enter in a code
// edit presses its lookup button; a click on one leaves the keyboard where
// it was.
TEST_F(TabOrderTest, ButtonsReachedByTabArePressedWithSpaceAndEnter) {
    focus("medWeb");
    on({{"op", "key"}, {"control", "medWeb"}, {"key", "Tab"}});
    ASSERT_EQ(focused(), "btnWeb");
    for (const char* key : {"Space", "Enter"}) {
        SCOPED_TRACE(key);
        json ev = openingDialog({{"op", "key"}, {"control", "btnWeb"}, {"key", key}});
        EXPECT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
        answer({{"cancel", true}});
        EXPECT_TRUE(dialogOpen());
        EXPECT_EQ(focused(), "btnWeb");
    }
    json byKey = openingDialog({{"op", "key"}, {"control", "medWeb"}, {"key", "Ctrl+Enter"}});
    EXPECT_EQ(byKey.value("kind", ""), "lookup") << byKey.dump();  // Ctrl+Enter in the code edit
    answer({{"cancel", true}});
    EXPECT_EQ(focused(), "medWeb");
    click("rbtLCliente");
    focus("medPreco");
    json ev = openingDialog({{"op", "click"}, {"control", "btnPreco"}});
    EXPECT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    answer({{"cancel", true}});
    EXPECT_EQ(focused(), "medPreco");
    focus("rbtLCliente");
    on({{"op", "key"}, {"control", "rbtLCliente"}, {"key", "Tab"}});
    ASSERT_EQ(focused(), "sbtCliente");
    ev = openingDialog({{"op", "key"}, {"control", "sbtCliente"}, {"key", "Enter"}});
    EXPECT_EQ(ev.value("kind", ""), "picklist") << ev.dump();
    answer({{"cancel", true}});
    EXPECT_TRUE(dialogOpen());
}

}  // namespace
}  // namespace pedweb::e2e
