// Several servers on one store: migrations applied once however many start
// together. An empty store is created with --init (a server started without
// it refuses a store that is not there), so the four initialise together and
// then serve.
#include <gtest/gtest.h>

#include <thread>

#include "Fleet.h"
#include "TestDatabase.h"
#include "adapters/sql/SqlConnection.h"
#include "store/Schema.h"

namespace pedweb::e2e {
namespace {

// Each of four threads runs --init to its end and then starts a server, so the initialisations
// compete for the same store. Every server must then answer a call, and the version table must
// show each migration once.
TEST(SharedStore, FourServersStartingTogetherOnAnEmptyStoreComeUpOnOneSchema) {
    TempDir dir;
    testing::ScratchDatabase store(dir.path() / "store.db");
    const auto key = writeKeyFile(dir.path());
    // Both vectors get their full size before the threads start, so each thread writes only its
    // own element and needs no lock.
    std::vector<std::unique_ptr<ServerProcess>> servers(4);
    std::vector<std::string> failures(servers.size());
    {
        // A jthread joins when destroyed, so the end of this block waits for all four threads
        // before the results are read.
        std::vector<std::jthread> starting;
        for (std::size_t i = 0; i < servers.size(); ++i)
            starting.emplace_back([&, i] {
                try {
                    Process init(binDir() + "/pedweb-server",
                                 {"--db", store.url(), "--secret-key-file", key.string(),
                                  "--init"});
                    init.closeInput();
                    std::string said;
                    // The output is read to its end before the wait, so a child with much to say
                    // cannot block on a full pipe.
                    while (auto line = init.readErrorLine(std::chrono::seconds(60)))
                        said += *line + "\n";
                    if (init.wait(std::chrono::seconds(60)) != 0)
                        throw std::runtime_error("--init failed: " + said);
                    servers[i] = std::make_unique<ServerProcess>(store.url(), key);
                } catch (const std::exception& e) {
                    // An exception leaving the thread's function would end the whole test program,
                    // so its text is kept for the assertion below.
                    failures[i] = e.what();
                }
            });
    }
    for (std::size_t i = 0; i < servers.size(); ++i) {
        ASSERT_TRUE(servers[i]) << failures[i];
        http::RpcClient client(clientAt(servers[i]->port()));
        const auto result = client.call("GetPedidoWeb", {data::Value("T")});
        EXPECT_TRUE(result.packet || result.packetJson) << "server " << i;
    }
    auto db = sql::openConnection(store.url());
    const int latest = store::latestSchemaVersion();
    // The three counts work together. If the latest version were 5 and migration 3 had been
    // recorded twice, this count would be 6 while the distinct count stayed 5.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SCHEMA_VERSION"), data::Value(double(latest)));
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT VERSION) FROM SCHEMA_VERSION"),
              data::Value(double(latest)));
    EXPECT_EQ(db->scalar("SELECT MAX(VERSION) FROM SCHEMA_VERSION"), data::Value(double(latest)));
}

}  // namespace
}  // namespace pedweb::e2e
