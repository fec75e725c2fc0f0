// The module's entry and lifetime as the host sees them through the driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include "DriverSession.h"

using namespace pedweb::e2e;

namespace {

class ModuleLifecycleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new TestServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    ModuleLifecycleTest() : driver({"--app-server", server->address(), "--app-server-token-file", server->tokenFile()}) {}

    json screens() { return driver.ok({{"op", "screens"}})["screens"]; }
    int count(const json& log, const std::string& type, const std::string& key,
              const std::string& value) {
        int n = 0;
        for (const auto& e : entriesOfType(log, type)) n += e.value(key, "") == value;
        return n;
    }
    void callIniProc() { driver.ok({{"op", "call"}, {"entry", "IniProc"}}); }

    static TestServer* server;
    DriverSession driver;
};

TestServer* ModuleLifecycleTest::server = nullptr;

TEST_F(ModuleLifecycleTest, IniProcTwiceCreatesOneScreenAndReadsOnce) {
    callIniProc();
    callIniProc();
    json list = screens();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["class"], "TfrmPedWebService");
    EXPECT_EQ(list[0]["caption"], "Parâmetros de Web-Service");
    EXPECT_TRUE(list[0]["active"].get<bool>());
    json log = driver.log();
    EXPECT_EQ(count(log, "screen", "what", "create"), 1);
    EXPECT_EQ(count(log, "call", "method", "GetPedidoWeb"), 1);
    EXPECT_GT(driver.dataset("cdsPedidoWeb")["count"].get<int>(), 0);
}

TEST_F(ModuleLifecycleTest, SecondCallRestoresAMinimizedScreen) {
    callIniProc();
    driver.ok({{"op", "window"}, {"screen", "frmPedWebService"}, {"state", "minimized"}});
    EXPECT_EQ(screens()[0]["window"], "minimized");
    callIniProc();
    EXPECT_EQ(screens()[0]["window"], "normal");
}

TEST_F(ModuleLifecycleTest, ScreenOpenedAgainReadsItsRecordsAtItsFirstActivation) {
    callIniProc();
    const int records = driver.dataset("cdsPedidoWeb")["count"].get<int>();
    ASSERT_GT(records, 0);
    driver.ok({{"op", "close"}, {"screen", "frmPedWebService"}});
    EXPECT_TRUE(screens().empty());
    driver.log();
    callIniProc();
    json log = driver.log();
    EXPECT_EQ(count(log, "screen", "what", "create"), 1);
    EXPECT_EQ(count(log, "call", "method", "GetPedidoWeb"), 1);
    EXPECT_EQ(driver.dataset("cdsPedidoWeb")["count"], records);
    EXPECT_TRUE(driver.inspect("sbtIncluir")["enabled"].get<bool>());
    EXPECT_TRUE(driver.inspect("sbtVerificar")["enabled"].get<bool>());
    EXPECT_TRUE(driver.inspect("tshFormulario")["enabled"].get<bool>());
    // Activating it again later reads nothing more.
    driver.ok({{"op", "deactivate"}, {"screen", "frmPedWebService"}});
    driver.ok({{"op", "activate"}, {"screen", "frmPedWebService"}});
    EXPECT_EQ(count(driver.log(), "call", "method", "GetPedidoWeb"), 0);
}

TEST_F(ModuleLifecycleTest, ReloadingTheModuleGivesItsStateTheLoadValues) {
    callIniProc();
    driver.ok({{"op", "close"}, {"screen", "frmPedWebService"}});
    driver.ok({{"op", "unload"}});
    driver.log();
    callIniProc();
    json log = driver.log();
    EXPECT_EQ(count(log, "call", "method", "GetPedidoWeb"), 1);
}

TEST_F(ModuleLifecycleTest, UnloadIsRefusedWhileAScreenIsOpen) {
    callIniProc();
    json r = driver.request({{"op", "unload"}});
    EXPECT_FALSE(r["ok"].get<bool>());
    EXPECT_EQ(screens().size(), 1u);
}

TEST_F(ModuleLifecycleTest, ClosingRunsCloseThenDestroy) {
    callIniProc();
    driver.log();
    driver.ok({{"op", "close"}, {"screen", "frmPedWebService"}});
    std::vector<std::string> what;
    for (const auto& e : entriesOfType(driver.log(), "screen")) what.push_back(e["what"]);
    EXPECT_EQ(what, (std::vector<std::string>{"close", "deactivate", "destroy"}));
}

// Picks clients in PED14001 so that its module-wide selection holds a text
// too long for the string's inline storage, then closes both screens.
void pickManyClientsAndCloseBoth(DriverSession& driver) {
    json modal = driver.requestUntilEvent({{"op", "call"}, {"entry", "Cli_ped14001_criaCadAuto"}});
    ASSERT_EQ(modal.value("event", ""), "modal") << modal.dump();
    driver.ok({{"op", "click"}, {"screen", "frmCadAuto"}, {"control", "rbtLCliente"}});
    json pickList =
        driver.requestUntilEvent({{"op", "click"}, {"screen", "frmCadAuto"}, {"control", "sbtCliente"}});
    ASSERT_EQ(pickList.value("kind", ""), "picklist") << pickList.dump();
    driver.ok({{"op", "dialog"},
               {"mark", {"000001", "000002", "000003", "000004", "000005", "000006", "000007"}}});
    driver.ok({{"op", "close"}, {"screen", "frmCadAuto"}});
    driver.ok({{"op", "close"}, {"screen", "frmPedWebService"}});
}

TEST_F(ModuleLifecycleTest, ModuleReloadsCleanlyAfterItsTextsHeldLongValues) {
    callIniProc();
    pickManyClientsAndCloseBoth(driver);
    driver.ok({{"op", "unload"}});
    driver.log();
    callIniProc();
    EXPECT_EQ(count(driver.log(), "call", "method", "GetPedidoWeb"), 1);
    pickManyClientsAndCloseBoth(driver);
    driver.ok({{"op", "unload"}});
    callIniProc();
    EXPECT_GT(driver.dataset("cdsPedidoWeb")["count"].get<int>(), 0);
    driver.ok({{"op", "close"}, {"screen", "frmPedWebService"}});
    EXPECT_EQ(driver.quit(), 0);
}

TEST_F(ModuleLifecycleTest, HostExitsCleanlyWithTheModuleLoadedAfterLongTexts) {
    callIniProc();
    pickManyClientsAndCloseBoth(driver);
    EXPECT_EQ(driver.quit(), 0);
}

TEST_F(ModuleLifecycleTest, UnknownEntryAndScreenAreProtocolErrors) {
    callIniProc();
    EXPECT_FALSE(driver.request({{"op", "click"}, {"screen", "PED99999"}, {"control", "x"}})["ok"]);
    EXPECT_FALSE(driver.request({{"op", "click"}, {"control", "naoExiste"}})["ok"]);
    EXPECT_FALSE(driver.request({{"op", "inexistente"}})["ok"]);
}

std::vector<json> callsOf(const json& log, const std::string& method) {
    std::vector<json> out;
    for (const auto& e : entriesOfType(log, "call"))
        if (e.value("method", "") == method) out.push_back(e);
    return out;
}

TEST(ModuleServerDownTest, ScreenOpenedWhileTheServerIsDownReadsOnceItIsBack) {
    TestServer store;  // a seeded store, served below on the chosen port
    const std::string port = std::to_string(unusedLoopbackPort());
    DriverSession driver(
        {"--app-server", "127.0.0.1:" + port, "--app-server-token-file", store.tokenFile()});

    driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    json log = driver.log();
    auto reads = callsOf(log, "GetPedidoWeb");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(reads[0]["ok"].get<bool>());
    EXPECT_FALSE(entriesOfType(log, "message").empty());

    // Opening it again while it is the active screen tries the read again.
    driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    reads = callsOf(driver.log(), "GetPedidoWeb");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(reads[0]["ok"].get<bool>());

    Process server(binDir() + "/pedweb-server",
                   {"--db", store.databaseUrl(), "--secret-key-file",
                    (store.dir() / "secret.key").string(), "--token-file", store.tokenFile(),
                    "--listen", "127.0.0.1:" + port, "--quiet"});
    bool listening = false;
    while (auto line = server.readErrorLine(std::chrono::seconds(30)))
        if ((listening = line->find("atendendo em") != std::string::npos)) break;
    ASSERT_TRUE(listening);

    driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    reads = callsOf(driver.log(), "GetPedidoWeb");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_TRUE(reads[0]["ok"].get<bool>());
    EXPECT_GT(driver.dataset("cdsPedidoWeb")["count"].get<int>(), 0);
    EXPECT_TRUE(driver.inspect("sbtVerificar")["enabled"].get<bool>());
    EXPECT_TRUE(driver.inspect("sbtIncluir")["enabled"].get<bool>());
    EXPECT_EQ(driver.ok({{"op", "screens"}})["screens"].size(), 1u);
}

}  // namespace
