// PED14000's client list through the driver: clients attached by typed
// registration number or by lookup, resolved on the host database and
// checked for duplicates.
#include <algorithm>
#include <memory>

#include "ScreenSession.h"

using namespace pedweb::e2e;

namespace {

// Seeded clients: 1 to 3 are attached to web service 0001, 43 (a person)
// is not, 100 and 101 share one registration number.
json clientRows(ScreenSession& s) {
    s.click("sbtIncluir");
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgCliente"}});
    EXPECT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"cancel", true}});
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    return ev["rows"];
}

json client(const json& rows, const std::string& code) {
    for (const auto& r : rows)
        if (r["CDCLIENTE"] == code) return r;
    ADD_FAILURE() << "no client " << code;
    return json::object();
}

std::string withPunctuation(const std::string& cpf) {
    return cpf.substr(0, 3) + "." + cpf.substr(3, 3) + "." + cpf.substr(6, 3) + "-" + cpf.substr(9);
}

class ClientListTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<TestServer>();
        ScreenSession s(*server);
        s.select("pgcPadrao", "tshDados");
        rows = clientRows(s);
    }
    static void TearDownTestSuite() { server.reset(); }
    ClientListTest() : s(*server) { s.select("pgcPadrao", "tshDados"); }

    // A new row with the number typed and the column left.
    json typeNumber(const std::string& number) {
        s.click("sbtIncluir");
        if (!number.empty()) s.type("dbgCliente", number);
        s.driver.log();
        s.key("dbgCliente", "Tab");
        return s.driver.log();
    }

    static inline std::unique_ptr<TestServer> server;
    static inline json rows;
    ScreenSession s;
};

TEST_F(ClientListTest, TypedNumberWithOrWithoutPunctuationResolvesToTheClient) {
    const json person = client(rows, "000043");
    ASSERT_EQ(person["IDTPIJURCLIE"], "F");
    const std::string cpf = person["NRINSJURCLIE"];
    for (const std::string& typed : {cpf, withPunctuation(cpf)}) {
        json log = typeNumber(typed);
        EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
        json row = s.current("cdsCliePedWeb");
        EXPECT_EQ(row["CDCLIENTE"], "000043") << typed;
        EXPECT_EQ(row["NMRAZSOCCLIE"], person["NMRAZSOCCLIE"]);
        auto sql = entriesOfType(log, "sql");
        ASSERT_EQ(sql.size(), 1u);
        EXPECT_EQ(sql[0]["query"], "qryCdCliente");
        EXPECT_EQ(sql[0]["params"]["P_NRINSJURCLIE"], cpf);
        EXPECT_EQ(ScreenSession::calls(log, remote::GetCliePedWeb).at(0),
                  json::array({"0001", "000043"}));
        s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    }
}

// Ctrl+Enter on the number column is its lookup button, for the keyboard.
TEST_F(ClientListTest, CtrlEnterOnTheNumberOpensTheLookup) {
    s.click("sbtIncluir");
    ASSERT_EQ(s.driver.inspect("dbgCliente")["column"], "NRINSJURCLIE");
    json ev = s.driver.requestUntilEvent({{"op", "key"}, {"control", "dbgCliente"}, {"key", "Ctrl+Enter"}});
    EXPECT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"cancel", true}});
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

TEST_F(ClientListTest, SharedNumberTakesTheFirstClientByCompanyName) {
    const json a = client(rows, "000100"), b = client(rows, "000101");
    ASSERT_EQ(a["NRINSJURCLIE"], b["NRINSJURCLIE"]);
    const json& first = a["NMRAZSOCCLIE"] < b["NMRAZSOCCLIE"] ? a : b;
    typeNumber(a["NRINSJURCLIE"]);
    EXPECT_EQ(s.current("cdsCliePedWeb")["CDCLIENTE"], first["CDCLIENTE"]);
}

struct RefusedClient {
    const char* name;
    const char* client;  // whose number is typed; "" for none, "?" for an unknown one
    bool post;
    const char* message;
};

class RefusedClientTest : public ClientListTest,
                          public ::testing::WithParamInterface<RefusedClient> {};

TEST_P(RefusedClientTest, RaisesWithTheFocusBackOnTheColumn) {
    const RefusedClient& c = GetParam();
    std::string number = std::string(c.client) == "?" ? "99999999999"
                         : *c.client                  ? client(rows, c.client)["NRINSJURCLIE"]
                                                      : "";
    json log = typeNumber(number);
    if (c.post) {
        s.click("sbtConfirmar");
        log = s.driver.log();
    }
    EXPECT_EQ(ScreenSession::messages(log), std::vector<std::string>{c.message});
    EXPECT_EQ(s.focused(), "dbgCliente");
    EXPECT_EQ(s.driver.inspect("dbgCliente")["column"], "NRINSJURCLIE");
    EXPECT_EQ(s.driver.dataset("cdsCliePedWeb")["state"], "insert");
    EXPECT_TRUE(ScreenSession::calls(log, remote::SetClieWeb).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedClientTest,
    ::testing::Values(RefusedClient{"Unknown", "?", false, "Cliente não cadastrado."},
                      RefusedClient{"BlankOnPost", "", true, "Cliente deve ser informado."},
                      RefusedClient{"AlreadyAttached", "000001", false, "Cliente já cadastrado."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientListTest, PickedClientIsNotResolvedAgainButCheckedForDuplicates) {
    s.cell("dbgCliente", 0, "NRINSJURCLIE");
    s.driver.log();
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgCliente"}});
    ASSERT_EQ(ev.value("kind", ""), "lookup");
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDCLIENTE", "000002"}}}});
    EXPECT_EQ(s.driver.dataset("cdsCliePedWeb")["state"], "edit");
    EXPECT_EQ(s.current("cdsCliePedWeb")["CDCLIENTE"], "000002");
    s.driver.log();
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");

    s.click("sbtIncluir");
    s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgCliente"}});
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDCLIENTE", "000003"}}}});
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_TRUE(entriesOfType(log, "sql").empty());
    EXPECT_EQ(ScreenSession::messages(log), std::vector<std::string>{"Cliente já cadastrado."});
}

TEST_F(ClientListTest, UpdatedFlagAndNumberAreShownForPeople) {
    json ds = s.driver.dataset("cdsCliePedWeb", true);
    ASSERT_GT(ds["count"].get<int>(), 0);
    for (std::size_t i = 0; i < ds["rows"].size(); ++i) {
        const json& raw = ds["rows"][i];
        const json& shown = ds["display_rows"][i];
        EXPECT_EQ(shown["IDATUALIZADO"], raw["IDATUALIZADO"] == "S" ? "Sim" : "Não");
        if (raw["IDTPIJURCLIE"] == "F") {
            EXPECT_EQ(shown["NRINSJURCLIE"], withPunctuation(raw["NRINSJURCLIE"]));
        }
    }
}

// Writes: a fresh server each.
class ClientWriteTest : public ::testing::Test {
  protected:
    ClientWriteTest() : server(std::make_unique<TestServer>()), s(*server) {
        s.select("pgcPadrao", "tshDados");
    }
    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

TEST_F(ClientWriteTest, ConfirmedClientIsSentWithItsWebService) {
    const int before = s.driver.dataset("cdsCliePedWeb")["count"];
    s.click("sbtIncluir");
    s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgCliente"}});
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDCLIENTE", "000040"}}}});
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    auto sent = ScreenSession::calls(log, remote::SetClieWeb);
    ASSERT_EQ(sent.size(), 1u);
    const json& change = sent[0][0]["changes"][0];
    EXPECT_EQ(change["op"], "insert");
    EXPECT_EQ(change["new"]["NRSEQWEBSERVICE"], "0001");
    EXPECT_EQ(change["new"]["CDCLIENTE"], "000040");
    json ds = s.driver.dataset("cdsCliePedWeb");
    EXPECT_EQ(ds["count"], before + 1);
    EXPECT_EQ(ds["change_count"], 0);
    // The saved row shows at once what the server stamped on it.
    const json saved = ds["current"];
    EXPECT_EQ(saved["CDCLIENTE"], "000040");
    EXPECT_TRUE(saved["DTULTALTCLIE"].is_string()) << saved.dump();
    EXPECT_TRUE(saved["RODAPE"].is_string() && !saved["RODAPE"].get<std::string>().empty())
        << saved.dump();
    EXPECT_EQ(s.driver.inspect("dbtNome")["text"], saved["RODAPE"]);
}

TEST_F(ClientWriteTest, RefusedSendRestoresTheListAsItWas) {
    ScreenSession other(*server);
    other.select("pgcPadrao", "tshDados");
    other.cell("dbgCliente", 0, "CDCLIEEXTERNO");
    other.type("dbgCliente", "X");
    other.click("sbtConfirmar");

    json before = s.driver.dataset("cdsCliePedWeb")["rows"];
    s.cell("dbgCliente", 0, "CDCLIEEXTERNO");
    s.type("dbgCliente", "Y");
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log).size(), 1u);
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    json ds = s.driver.dataset("cdsCliePedWeb");
    EXPECT_EQ(ds["rows"], before);
    EXPECT_EQ(ds["change_count"], 0);
}

}  // namespace

namespace {

// Every ellipsis column starts its lookup on an empty list too, as the
// first row of a list is begun with it.
struct EmptyListColumn {
    const char* name;
    const char* page;
    const char* grid;
    const char* column;
    int rights;  // Right keys from the first column to it
};

class EmptyListLookupTest : public ::testing::TestWithParam<EmptyListColumn> {};

TEST_P(EmptyListLookupTest, EllipsisOfTheFirstRowOpensTheLookup) {
    const EmptyListColumn& c = GetParam();
    TestServer server;
    ScreenSession s(server);
    s.click("sbtIncluir");
    s.type("dbeNRSEQWEBSERVICE", "9");
    s.type("dbeDSWEBSERVICE", "Loja sem listas");
    s.type("dbeCDPRECOBASE", "01");  // the product lookup offers its table's products
    s.click("sbtConfirmar");
    ASSERT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0009");
    s.select("pgcPadrao", "tshDados");
    s.select("pgcDados", c.page);
    ASSERT_EQ(s.driver.inspect(c.grid)["row"], -1);
    s.driver.ok({{"op", "focus"}, {"control", c.grid}});
    for (int i = 0; i < c.rights; ++i) s.key(c.grid, "Right");
    ASSERT_EQ(s.driver.inspect(c.grid)["column"], c.column);
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", c.grid}});
    EXPECT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"cancel", true}});
}

INSTANTIATE_TEST_SUITE_P(
    Grids, EmptyListLookupTest,
    ::testing::Values(EmptyListColumn{"Clients", "tshCliente", "dbgCliente", "NRINSJURCLIE", 2},
                      EmptyListColumn{"Products", "tshProduto", "dbgProduto", "CDARVPROD", 2},
                      EmptyListColumn{"PaymentModes", "tshModPgto", "dbgMod", "CDMODPGTO", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
