// A host database that cannot be used is reported, naming it, at the check
// that needed it; nothing is created in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DriverSession.h"

using namespace pedweb::e2e;

namespace {

struct BrokenDatabase {
    const char* name;
    bool createEmptyFile;
    const char* messagePart;
};

class HostDatabaseFailureTest : public ::testing::TestWithParam<BrokenDatabase> {
protected:
    static void SetUpTestSuite() { server = new TestServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static TestServer* server;
};

TestServer* HostDatabaseFailureTest::server = nullptr;

TEST_P(HostDatabaseFailureTest, BranchCheckNamesTheDatabase) {
    TempDir dir;
    auto path = dir.path() / "host.db";
    if (GetParam().createEmptyFile) std::ofstream(path).flush();
    DriverSession driver({"--app-server", server->address(), "--app-server-token-file", server->tokenFile(), "--host-db", "sqlite:" + path.string()});
    driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    driver.ok({{"op", "select"}, {"control", "pgcPadrao"}, {"page", "tshFormulario"}});
    driver.ok({{"op", "click"}, {"control", "sbtAlterar"}});
    driver.ok({{"op", "clear"}, {"control", "dbeCDFILIAL"}});
    driver.ok({{"op", "type"}, {"control", "dbeCDFILIAL"}, {"text", "1"}});
    driver.log();
    driver.ok({{"op", "focus"}, {"control", "dbeCDVENDEDOR"}});
    auto messages = entriesOfType(driver.log(), "message");
    ASSERT_EQ(messages.size(), 1u);
    std::string text = messages[0]["text"];
    EXPECT_NE(text.find("sqlite:" + path.string()), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().messagePart), std::string::npos) << text;
    EXPECT_EQ(driver.ok({{"op", "focused"}})["control"], "dbeCDFILIAL");
    EXPECT_EQ(std::filesystem::exists(path), GetParam().createEmptyFile);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, HostDatabaseFailureTest,
    ::testing::Values(BrokenDatabase{"Missing", false, "Não foi possível abrir"},
                      BrokenDatabase{"WithoutTables", true, "FILIAL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
