#include "CadAutoFixture.h"

namespace pedweb::e2e {

std::unique_ptr<TestServer> CadAutoTest::server;

void CadAutoTest::SetUpTestSuite() {
    server = std::make_unique<TestServer>();
    // Two products of price table 01 whose tree codes fit the product-code
    // mask, so that they can be typed in the range edits.
    auto db = sql::openConnection(server->databaseUrl());
    db->execute("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO) VALUES (?, ?, ?), (?, ?, ?)",
                {"900001", "09.09.0001", "Produto de teste inicial", "900002", "09.09.0002",
                 "Produto de teste final"});
    db->execute(
        "INSERT INTO ITEPRECOBASE (CDPRECOBASE, CDPRODUTO, VRITEPREBASE) VALUES "
        "('01', '900001', 10.0), ('01', '900002', 12.5)");
}

void CadAutoTest::TearDownTestSuite() {
    server.reset();
}

void CadAutoTest::SetUp() {
    driver = std::make_unique<DriverSession>(std::vector<std::string>{
        "--app-server", server->address(), "--app-server-token-file", server->tokenFile(), "--host-db", server->databaseUrl()});
    driver->ok({{"op", "call"}, {"entry", "IniProc"}});
    openDialog();
    driver->log();
}

void CadAutoTest::openDialog() {
    json event = driver->requestUntilEvent({{"op", "call"}, {"entry", "Cli_ped14001_criaCadAuto"}});
    ASSERT_EQ(event.value("event", ""), "modal") << event.dump();
    ASSERT_EQ(event.value("screen", ""), "frmCadAuto");
}

bool CadAutoTest::dialogOpen() {
    const json reply = driver->ok({{"op", "screens"}});
    for (const auto& s : reply["screens"])
        if (s["name"] == "frmCadAuto") return true;
    return false;
}

json CadAutoTest::on(json request) {
    request["screen"] = "frmCadAuto";
    return driver->ok(request);
}

json CadAutoTest::openingDialog(json request) {
    request["screen"] = "frmCadAuto";
    json event = driver->requestUntilEvent(request);
    EXPECT_EQ(event.value("event", ""), "dialog") << request.dump() << " -> " << event.dump();
    return event;
}

void CadAutoTest::answer(json answer) {
    answer["op"] = "dialog";
    driver->ok(answer);
}

void CadAutoTest::pick(json request, std::vector<std::string> keys) {
    json event = openingDialog(std::move(request));
    ASSERT_EQ(event.value("kind", ""), "picklist") << event.dump();
    answer({{"mark", keys}});
}

json CadAutoTest::confirm() {
    click("sbtConfirma");
    return driver->log();
}

std::vector<json> CadAutoTest::calls(const json& log, const protocol::Method& method) {
    std::vector<json> out;
    for (const auto& e : entriesOfType(log, "call"))
        if (e["method"] == method.name) out.push_back(e);
    return out;
}

std::vector<std::string> CadAutoTest::messages(const json& log, const std::string& severity) {
    std::vector<std::string> out;
    for (const auto& e : entriesOfType(log, "message"))
        if (e["severity"] == severity) out.push_back(e["text"]);
    return out;
}

std::int64_t CadAutoTest::count(const std::string& sql, const std::vector<data::Value>& params) {
    auto db = sql::openConnection(server->databaseUrl());
    auto statement = db->prepare(sql);
    statement->bindAll(params);
    if (!statement->step()) return 0;
    return std::stoll(std::string(statement->text(0)));
}

}  // namespace pedweb::e2e
