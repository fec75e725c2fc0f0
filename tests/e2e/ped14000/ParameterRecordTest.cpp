// PED14000's parameter record through the driver: creating, checking the
// default codes against the host database, the price-table question, and
// the sends of posts and deletes.
#include <functional>
#include <memory>

#include "ScreenSession.h"
#include "adapters/sql/SqlConnection.h"

using namespace pedweb::e2e;

namespace {

// Each test writes: a fresh server per test.
class ParameterRecordTest : public ::testing::Test {
  protected:
    ParameterRecordTest() : server(std::make_unique<TestServer>()), s(*server) {}

    // Include, number and name typed on the form page.
    void startNew(const std::string& number, const std::string& name) {
        s.click("sbtIncluir");
        s.type("dbeNRSEQWEBSERVICE", number);
        s.type("dbeDSWEBSERVICE", name);
    }

    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

TEST_F(ParameterRecordTest, NewRecordIsPaddedCheckedWhileInsertingAndSent) {
    s.driver.log();
    startNew("7", "Loja Nova");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::calls(log, remote::GetPedidoWeb).at(0), json::array({"0007"}));
    EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0007");
    s.click("sbtConfirmar");
    log = s.driver.log();
    ASSERT_EQ(ScreenSession::calls(log, remote::SetPedidoWeb).size(), 1u);
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["count"], 3);
    json record = s.current("cdsPedidoWeb");
    EXPECT_EQ(record["NRSEQWEBSERVICE"], "0007");
    EXPECT_EQ(record["IDUTTABELAAUX"], "N");
    EXPECT_EQ(record["IDTIPOPEDIDOWEB"], "1");
    EXPECT_FALSE(s.enabled("dbeNRSEQWEBSERVICE"));
    EXPECT_EQ(s.driver.inspect("dbeNRSEQWEBSERVICE")["color"], "btnface");
    EXPECT_TRUE(s.enabled("tshPadrao"));
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");

    // Editing the saved record does not ask the server about its number.
    s.type("dbeDSWEBSERVICE", " 2");
    s.click("sbtConfirmar");
    EXPECT_TRUE(ScreenSession::calls(s.driver.log(), remote::GetPedidoWeb).size() == 1u);
}

struct RefusedCase {
    const char* name;
    const char* number;
    const char* webName;
    const char* message;
    const char* focus;
};

// Checks that never reach a send share one server.
template <class Case>
class SharedServerTest : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    SharedServerTest() : s(*server) {}

    static inline std::unique_ptr<TestServer> server;
    ScreenSession s;
};

class RefusedRecordTest : public SharedServerTest<RefusedCase> {};

TEST_P(RefusedRecordTest, PostIsRefusedWithTheFocusOnTheField) {
    const RefusedCase& c = GetParam();
    s.click("sbtIncluir");
    if (*c.number) s.type("dbeNRSEQWEBSERVICE", c.number);
    if (*c.webName) s.type("dbeDSWEBSERVICE", c.webName);
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log), std::vector<std::string>{c.message});
    EXPECT_TRUE(ScreenSession::calls(log, remote::SetPedidoWeb).empty());
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "insert");
    EXPECT_EQ(s.focused(), c.focus);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedRecordTest,
    ::testing::Values(
        RefusedCase{"BlankNumber", "", "X", "Código deve ser informado.", "dbeNRSEQWEBSERVICE"},
        RefusedCase{"NumberTaken", "1", "X", "Web Service já cadastrado.", "dbeNRSEQWEBSERVICE"},
        RefusedCase{"BlankName", "9", "", "Nome deve ser informado.", "dbeDSWEBSERVICE"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
    const char* name;
    const char* edit;
    const char* typed;
    const char* field;
    const char* stored;  // nullptr: refused with message
    const char* descField;
    const char* description;
    const char* message;
};

class CodeCheckTest : public SharedServerTest<CodeCase> {};

TEST_P(CodeCheckTest, LeavingTheCodeChecksIt) {
    const CodeCase& c = GetParam();
    s.click("mnuProdutos");
    s.clear(c.edit);
    s.type(c.edit, c.typed);
    s.driver.log();
    s.key(c.edit, "Tab");
    json log = s.driver.log();
    if (c.stored) {
        EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
        EXPECT_EQ(s.current("cdsPedidoWeb")[c.field], c.stored);
        EXPECT_EQ(s.current("cdsPedidoWeb")[c.descField], c.description);
    } else {
        EXPECT_EQ(ScreenSession::messages(log), std::vector<std::string>{c.message});
        EXPECT_EQ(s.focused(), c.edit);
        EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");
    }
    EXPECT_TRUE(ScreenSession::busyHidden(log));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeCheckTest,
    ::testing::Values(CodeCase{"BranchPadded", "dbeCDFILIAL", "2", "CDFILIAL", "0002", "NMFILIAL",
                               "Filial Campinas", nullptr},
                      CodeCase{"BranchUnknown", "dbeCDFILIAL", "99", "", nullptr, "", "",
                               "Filial não cadastrada."},
                      CodeCase{"BranchWithSqlIsJustACode", "dbeCDFILIAL", "1' OR 'T'='T", "",
                               nullptr, "", "", "Filial não cadastrada."},
                      CodeCase{"SalesmanPadded", "dbeCDVENDEDOR", "3", "CDVENDEDOR", "0003",
                               "NMRAZSOCVEN", "Fernanda Souza", nullptr},
                      CodeCase{"OperationTypeAdmitted", "dbeCDTIPOOPERWEB", "02", "CDTIPOOPERWEB",
                               "02", "NMTIPOOPER", "Venda em loja", nullptr},
                      CodeCase{"OperationTypeFilteredOut", "dbeCDTIPOOPERWEB", "04", "", nullptr,
                               "", "", "Tipo de operação não cadastrado."},
                      CodeCase{"PriceTableUnknown", "dbeCDPRECOBASE", "9", "", nullptr, "", "",
                               "Tabela de preço não cadastrada."},
                      CodeCase{"PaymentModePadded", "dbeCDMODPGTO", "6", "CDMODPGTO", "00006",
                               "DSMODPGTO", "Cartão de débito", nullptr},
                      CodeCase{"OperatorUnknown", "dbeCDOPERADOR", "77", "", nullptr, "", "",
                               "Operador não cadastrado."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterRecordTest, LookupPickFillsCodeAndDescriptionAndStartsAnEdit) {
    s.click("mnuProdutos");
    json ev = s.driver.requestUntilEvent({{"op", "click"}, {"control", "btnFili"}});
    ASSERT_EQ(ev["kind"], "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDFILIAL", "0003"}}}});
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "edit");
    EXPECT_EQ(s.current("cdsPedidoWeb")["CDFILIAL"], "0003");
    EXPECT_EQ(s.current("cdsPedidoWeb")["NMFILIAL"], "Filial Santos");
    auto sql = entriesOfType(s.driver.log(), "sql");
    ASSERT_FALSE(sql.empty());
    EXPECT_EQ(sql[0]["query"], "qryFili");
}

// Ctrl+Enter in a code edit of the form is its lookup button, for the
// keyboard; the keyboard stays in the edit.
TEST_F(ParameterRecordTest, CtrlEnterInACodeEditOpensItsLookup) {
    s.click("mnuProdutos");
    for (auto [edit, title] : {std::pair{"dbeCDFILIAL", "Filial"}, std::pair{"dbeCDMODPGTO", "Modalidade de Pagamento"}}) {
        SCOPED_TRACE(edit);
        json ev = s.driver.requestUntilEvent({{"op", "key"}, {"control", edit}, {"key", "Ctrl+Enter"}});
        ASSERT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
        EXPECT_EQ(ev["title"], title);
        s.driver.ok({{"op", "dialog"}, {"cancel", true}});
        EXPECT_EQ(s.focused(), edit);
    }
}

TEST_F(ParameterRecordTest, ChangedPriceTableWithProductsAsksAndDeletesOnlyOnYes) {
    s.click("mnuProdutos");
    s.clear("dbeCDPRECOBASE");
    s.type("dbeCDPRECOBASE", "02");
    s.driver.log();
    json ask = s.answer({{"op", "click"}, {"control", "sbtConfirmar"}}, "No");
    EXPECT_NE(ask["text"].get<std::string>().find("Deseja apagar os produtos?"), std::string::npos);
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::calls(log, remote::GetProdPedWeb).at(0), json::array({"0001", "T", "01"}));
    EXPECT_TRUE(ScreenSession::calls(log, remote::SetDel_TodosProd).empty());
    EXPECT_EQ(ScreenSession::calls(log, remote::SetPedidoWeb).size(), 1u);
    EXPECT_EQ(s.current("cdsPedidoWeb")["CDPRECOBASE"], "02");

    // The products stayed; changing the table again, Yes removes them.
    s.clear("dbeCDPRECOBASE");
    s.type("dbeCDPRECOBASE", "01");
    s.answer({{"op", "click"}, {"control", "sbtConfirmar"}}, "Yes");
    log = s.driver.log();
    EXPECT_EQ(ScreenSession::calls(log, remote::SetDel_TodosProd).at(0), json::array({"0001"}));
    EXPECT_EQ(ScreenSession::calls(log, remote::SetPedidoWeb).size(), 1u);
}

// The price-table question compares with the table the current record had
// when the server last sent it, however the record became current.
struct PriceTableCase {
    const char* name;
    // Leaves the record to change current and browsing.
    std::function<void(ScreenSession& s, const TestServer& server)> arrange;
    const char* typed;  // nullptr: the table is left as it is; "": cleared
    // The arguments of the product check, or null when there must be none.
    json productCheck;
    bool asks;
};

// Include, then Cancel: the cursor lands on another record than the one
// the user was on.
void includeAndCancel(ScreenSession& s, const TestServer&) {
    s.click("sbtIncluir");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Include of a number that the store refuses when it is sent.
void refusedInsert(ScreenSession& s, const TestServer& server) {
    auto db = pedweb::sql::openConnection(server.databaseUrl());
    if (server.databaseUrl().rfind("sqlite:", 0) == 0) {
        db->execute("CREATE TRIGGER RECUSA_0007 BEFORE INSERT ON PEDIDOWEB"
                    " WHEN NEW.NRSEQWEBSERVICE = '0007' BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    } else {
        db->execute("CREATE FUNCTION RECUSA_0007() RETURNS trigger LANGUAGE plpgsql AS $$"
                    " BEGIN IF NEW.NRSEQWEBSERVICE = '0007' THEN RAISE EXCEPTION 'recusado';"
                    " END IF; RETURN NEW; END $$");
        db->execute("CREATE TRIGGER RECUSA_0007 BEFORE INSERT ON PEDIDOWEB"
                    " FOR EACH ROW EXECUTE FUNCTION RECUSA_0007()");
    }
    s.click("sbtIncluir");
    s.type("dbeNRSEQWEBSERVICE", "7");
    s.type("dbeDSWEBSERVICE", "Recusada");
    s.driver.log();
    s.click("sbtConfirmar");
    ASSERT_EQ(ScreenSession::messages(s.driver.log()).size(), 1u);
    ASSERT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "browse");
}

// A saved record whose web service has no products.
void savedRecordWithoutProducts(ScreenSession& s, const TestServer&) {
    s.click("sbtIncluir");
    s.type("dbeNRSEQWEBSERVICE", "8");
    s.type("dbeDSWEBSERVICE", "Sem produtos");
    s.type("dbeCDPRECOBASE", "01");
    s.click("sbtConfirmar");
    ASSERT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0008");
}

void firstRecord(ScreenSession&, const TestServer&) {}

class PriceTableQuestionTest : public ::testing::TestWithParam<PriceTableCase> {
  protected:
    PriceTableQuestionTest() : server(std::make_unique<TestServer>()), s(*server) {}
    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

TEST_P(PriceTableQuestionTest, AsksOnlyWhenTheRecordsOwnTableChanged) {
    const PriceTableCase& c = GetParam();
    c.arrange(s, *server);
    if (HasFatalFailure()) return;
    const json record = s.current("cdsPedidoWeb");
    s.click("mnuProdutos");
    if (s.driver.dataset("cdsPedidoWeb")["state"] == "browse") s.click("sbtAlterar");
    if (c.typed) {
        s.clear("dbeCDPRECOBASE");
        if (*c.typed) s.type("dbeCDPRECOBASE", c.typed);
    }
    s.driver.log();
    if (c.asks)
        s.answer({{"op", "click"}, {"control", "sbtConfirmar"}}, "No");
    else
        s.click("sbtConfirmar");
    json log = s.driver.log();
    auto checks = ScreenSession::calls(log, remote::GetProdPedWeb);
    if (c.productCheck.is_null()) {
        EXPECT_TRUE(checks.empty()) << log.dump();
    } else {
        json expected = c.productCheck;
        expected[0] = record["NRSEQWEBSERVICE"];
        ASSERT_EQ(checks.size(), 1u) << log.dump();
        EXPECT_EQ(checks[0], expected);
    }
    EXPECT_EQ(entriesOfType(log, "ask").size(), c.asks ? 1u : 0u) << log.dump();
    EXPECT_TRUE(ScreenSession::calls(log, remote::SetDel_TodosProd).empty());
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "browse") << log.dump();
    EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], record["NRSEQWEBSERVICE"]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriceTableQuestionTest,
    ::testing::Values(
        PriceTableCase{"UnchangedAfterIncludeAndCancel", includeAndCancel, nullptr, nullptr, false},
        PriceTableCase{"UnchangedAfterARefusedInsert", refusedInsert, nullptr, nullptr, false},
        // The other record's table, typed on this one, is a real change.
        PriceTableCase{"ChangedToTheTableOfTheRecordLeft", includeAndCancel, "01",
                       json::array({"", "T", "02"}), true},
        PriceTableCase{"NewRecordIsNeverAsked",
                       [](ScreenSession& s, const TestServer&) {
                           s.click("sbtIncluir");
                           s.type("dbeNRSEQWEBSERVICE", "9");
                           s.type("dbeDSWEBSERVICE", "Nova");
                       },
                       "02", nullptr, false},
        PriceTableCase{"NoProductsUnderTheOldTable", savedRecordWithoutProducts, "02",
                       json::array({"", "T", "01"}), false},
        PriceTableCase{"SetBackToItsOldValue", firstRecord, "01", nullptr, false},
        PriceTableCase{"Cleared", firstRecord, "", json::array({"", "T", "01"}), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterRecordTest, DeleteReturnsToTheRefreshedList) {
    startNew("5", "Para excluir");
    s.click("sbtConfirmar");
    s.driver.log();
    s.answer({{"op", "click"}, {"control", "sbtExcluir"}}, "Yes");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::calls(log, remote::SetPedidoWeb).size(), 1u);
    EXPECT_EQ(ScreenSession::calls(log, remote::GetPedidoWeb).size(), 1u);
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshPadrao");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["count"], 2);
}

TEST_F(ParameterRecordTest, RefusedDeleteBringsTheRecordBack) {
    // The server keeps a web service that still has clients and products.
    s.click("mnuProdutos");
    s.driver.log();
    s.answer({{"op", "click"}, {"control", "sbtExcluir"}}, "Yes");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log).size(), 1u);
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    json ds = s.driver.dataset("cdsPedidoWeb");
    EXPECT_EQ(ds["count"], 2);
    EXPECT_EQ(ds["change_count"], 0);
    EXPECT_EQ(ds["current"]["NRSEQWEBSERVICE"], "0001");
}

TEST_F(ParameterRecordTest, RefusedPostCancelsThePendingChange) {
    // Someone else saves the same record first: this send conflicts.
    ScreenSession other(*server);
    other.click("mnuProdutos");
    other.type("dbeDSWEBSERVICE", " (outro)");
    other.click("sbtConfirmar");

    s.click("mnuProdutos");
    s.type("dbeDSWEBSERVICE", " (meu)");
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log).size(), 1u);
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    json ds = s.driver.dataset("cdsPedidoWeb");
    EXPECT_EQ(ds["change_count"], 0);
    EXPECT_EQ(ds["state"], "browse");
    EXPECT_EQ(ds["current"]["DSWEBSERVICE"], "Loja Virtual Exemplo");
    EXPECT_TRUE(s.enabled("tshPadrao"));
}

TEST_F(ParameterRecordTest, OrderTypeGroupStartsAnEditAndStoresItsCode) {
    s.click("mnuProdutos");
    EXPECT_EQ(s.driver.inspect("rdgTpPedidoWeb")["index"], 1);
    s.driver.ok({{"op", "select"}, {"control", "rdgTpPedidoWeb"}, {"index", 0}});
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "edit");
    EXPECT_EQ(s.current("cdsPedidoWeb")["IDTIPOPEDIDOWEB"], "2");
    // Moving to another record sets the group without editing.
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    s.cell("dbgPadrao", 1, "DSWEBSERVICE");
    EXPECT_EQ(s.driver.inspect("rdgTpPedidoWeb")["index"], 0);
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "browse");
}

}  // namespace

namespace {

// Where a person is left when an edit of the second record ends: Confirm on
// the form stays on the form and on that record; Cancel returns to the
// list; a post made in the list grid refreshes the list, which makes its
// first record current.
struct EditEndCase {
    const char* name;
    bool onForm;
    bool cancel;
    const char* page;
    const char* current;
};

class EditEndTest : public ParameterRecordTest, public ::testing::WithParamInterface<EditEndCase> {};

TEST_P(EditEndTest, LeavesThePersonWhereTheScreensRulesSay) {
    const EditEndCase& c = GetParam();
    s.cell("dbgPadrao", 1, "DSWEBSERVICE");
    ASSERT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0002");
    if (c.onForm) {
        s.select("pgcPadrao", "tshFormulario");
        s.type("dbeDSWEBSERVICE", " novo");
    } else {
        s.type("dbgPadrao", " novo");
    }
    if (c.cancel)
        s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    else
        s.click("sbtConfirmar");
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "browse");
    EXPECT_EQ(s.activePage("pgcPadrao"), c.page);
    EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EditEndTest,
    ::testing::Values(EditEndCase{"ConfirmOnTheForm", true, false, "tshFormulario", "0002"},
                      EditEndCase{"CancelOnTheForm", true, true, "tshPadrao", "0002"},
                      EditEndCase{"PostFromTheList", false, false, "tshPadrao", "0001"}),
    [](const auto& info) { return std::string(info.param.name); });

// A new record shows the order type its post will store ("Pedido", "1"),
// whatever the record the user came from showed: the group never shows a
// choice that is not the one saved.
TEST_F(ParameterRecordTest, NewRecordShowsTheOrderTypeItIsStoredWith) {
    s.cell("dbgPadrao", 1, "DSWEBSERVICE");  // 0002, a quote: "Orçamento"
    ASSERT_EQ(s.driver.inspect("rdgTpPedidoWeb")["index"], 0);
    startNew("8", "Loja Nova");
    EXPECT_EQ(s.driver.inspect("rdgTpPedidoWeb")["index"], 1);
    EXPECT_EQ(s.current("cdsPedidoWeb")["IDTIPOPEDIDOWEB"], nullptr);  // set at the post
    s.click("sbtConfirmar");
    EXPECT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0008");
    EXPECT_EQ(s.current("cdsPedidoWeb")["IDTIPOPEDIDOWEB"], "1");
    EXPECT_EQ(s.driver.inspect("rdgTpPedidoWeb")["index"], 1);
}

}  // namespace
