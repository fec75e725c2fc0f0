// The module's entry and lifetime as the host sees them through the driver.
#include <gtest/gtest.h>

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

TEST_F(ModuleLifecycleTest, ClosedScreenIsRecreatedWithoutReadingAgain) {
    callIniProc();
    driver.ok({{"op", "close"}, {"screen", "frmPedWebService"}});
    EXPECT_TRUE(screens().empty());
    driver.log();
    callIniProc();
    json log = driver.log();
    EXPECT_EQ(count(log, "screen", "what", "create"), 1);
    // The first activation of this load has already happened.
    EXPECT_EQ(count(log, "call", "method", "GetPedidoWeb"), 0);
    EXPECT_EQ(driver.dataset("cdsPedidoWeb")["count"], 0);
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

TEST_F(ModuleLifecycleTest, UnknownEntryAndScreenAreProtocolErrors) {
    callIniProc();
    EXPECT_FALSE(driver.request({{"op", "click"}, {"screen", "PED99999"}, {"control", "x"}})["ok"]);
    EXPECT_FALSE(driver.request({{"op", "click"}, {"control", "naoExiste"}})["ok"]);
    EXPECT_FALSE(driver.request({{"op", "inexistente"}})["ok"]);
}

}  // namespace
