// PED14000 opened while the application server is down: Atualizar (and F5)
// stays available and tries the read again until the server answers.
#include <gtest/gtest.h>

#include "DriverSession.h"
#include "Process.h"

namespace pedweb::e2e {
namespace {

std::size_t readsOf(const json& log, bool ok) {
    std::size_t n = 0;
    for (const auto& e : entriesOfType(log, "call"))
        n += e.value("method", "") == "GetPedidoWeb" && e.value("ok", !ok) == ok;
    return n;
}

TEST(ServerDownAtOpeningTest, AtualizarStaysEnabledAndRetriesUntilTheServerIsBack) {
    TestServer store;  // a seeded store, served below on the chosen port
    const std::string port = std::to_string(unusedLoopbackPort());
    DriverSession driver({"--app-server", "127.0.0.1:" + port, "--app-server-token-file",
                          store.tokenFile(), "--host-db", store.databaseUrl()});
    driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    json log = driver.log();
    ASSERT_EQ(readsOf(log, false), 1u);
    EXPECT_TRUE(driver.inspect("sbtVerificar")["enabled"].get<bool>());
    EXPECT_TRUE(driver.inspect("mnuVerificar")["enabled"].get<bool>());

    // Still down: the retry fails as plainly and the command stays there.
    driver.ok({{"op", "click"}, {"control", "sbtVerificar"}});
    log = driver.log();
    EXPECT_EQ(readsOf(log, false), 1u);
    EXPECT_FALSE(entriesOfType(log, "message").empty());
    EXPECT_TRUE(driver.inspect("sbtVerificar")["enabled"].get<bool>());

    Process server(binDir() + "/pedweb-server",
                   {"--db", store.databaseUrl(), "--secret-key-file",
                    (store.dir() / "secret.key").string(), "--token-file", store.tokenFile(),
                    "--listen", "127.0.0.1:" + port, "--quiet"});
    bool listening = false;
    while (auto line = server.readErrorLine(std::chrono::seconds(30)))
        if ((listening = line->find("atendendo em") != std::string::npos)) break;
    ASSERT_TRUE(listening);

    driver.ok({{"op", "key"}, {"control", "dbgPadrao"}, {"key", "F5"}});
    log = driver.log();
    EXPECT_EQ(readsOf(log, true), 1u) << log.dump();
    EXPECT_GT(driver.dataset("cdsPedidoWeb")["count"].get<int>(), 0);
    EXPECT_TRUE(driver.inspect("sbtVerificar")["enabled"].get<bool>());
    EXPECT_TRUE(driver.inspect("tshFormulario")["enabled"].get<bool>());
}

}  // namespace
}  // namespace pedweb::e2e
