// Mixed read/write calls per second through HAProxy (deploy/haproxy.cfg)
// with 1, 2 and 4 pedweb-server processes on one PostgreSQL store, and with
// one server on a SQLite store; p50 and p99 latency of the calls.
// Run: build/bin/scaleout_bench [seconds per configuration, default 8]
// It starts a throwaway PostgreSQL cluster of its own (tests/support/pg-cluster).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "Fleet.h"
#include "adapters/http/JsonCodec.h"
#include "adapters/sql/SqlConnection.h"

using namespace pedweb;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 32;

data::DataPacket packetOf(const http::RpcResult& r) {
    if (r.packetJson) return http::decodePacket(r.packetJson->str());
    return r.packet.value_or(data::DataPacket{});
}

struct Figures {
    double callsPerSecond, p50, p99;
    int errors;
};

// Each client: 4 reads (the web services, one client's record, a product's
// photos, the price tables) then one write of its own client record.
Figures drive(int port, std::chrono::seconds duration) {
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> errors{0};
    std::atomic<bool> stop{false};
    std::vector<std::jthread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            http::RpcClient client(e2e::clientAt(port));
            data::DataPacket mine;
            auto timed = [&](auto&& call) {
                const auto start = Clock::now();
                try {
                    call();
                    latencies[c].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                } catch (const std::exception&) {
                    ++errors;
                    client.close();
                }
            };
            for (int n = 0; !stop; ++n) {
                timed([&] { client.call("GetPedidoWeb", {data::Value("T")}); });
                timed([&] {
                    mine = packetOf(client.call("GetCliePedWeb", {data::Value("0001"),
                                                                  data::Value("00000" + std::to_string(1 + c % 9))}));
                });
                timed([&] {
                    client.call("GetFotoPedWeb",
                                {data::Value("0001"), data::Value("000002"), data::Value("T")});
                });
                timed([&] { client.call("GetPrecoBase", {data::Value("T")}); });
                if (mine.rows.empty() || c >= 9) continue;
                timed([&] {
                    data::NamedValues old;
                    for (std::size_t i = 0; i < mine.fields.size(); ++i)
                        old.emplace_back(mine.fields[i].name, mine.rows[0][i]);
                    client.call("SetClieWeb",
                                {data::Delta{mine.fields,
                                             {{data::ChangeOp::Update, old,
                                               {{"CDCLIEEXTERNO", "B" + std::to_string(c) + "-" +
                                                                      std::to_string(n)}}}}}});
                });
            }
        });
    std::this_thread::sleep_for(duration);
    stop = true;
    clients.clear();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    if (all.empty()) return {0, 0, 0, errors};
    return {all.size() / static_cast<double>(duration.count()), all[all.size() / 2],
            all[all.size() * 99 / 100], errors};
}

Figures run(const std::string& url, int servers, const std::filesystem::path& dir,
            std::chrono::seconds duration) {
    const auto key = dir / "secret.key";
    {
        e2e::Process init(e2e::binDir() + "/pedweb-server",
                          {"--db", url, "--secret-key-file", key.string(), "--init", "--seed-demo"});
        if (init.wait(120s) != 0) throw std::runtime_error("init failed");
    }
    std::vector<std::unique_ptr<e2e::ServerProcess>> fleet;
    std::vector<int> ports;
    for (int i = 0; i < servers; ++i) {
        fleet.push_back(std::make_unique<e2e::ServerProcess>(url, key));
        ports.push_back(fleet.back()->port());
    }
    e2e::Balancer balancer(ports, dir);
    drive(balancer.port(), 2s);  // warm up
    return drive(balancer.port(), duration);
}

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 8);
    e2e::TempDir dir;
    const std::string script = std::string(PEDWEB_SOURCE_DIR) + "/tests/support/pg-cluster";
    const auto state = dir.path() / "cluster";
    const std::string start = "PEDWEB_PG_WATCH_PID=" + std::to_string(::getpid()) + " '" + script +
                              "' start '" + state.string() + "' >/dev/null";
    if (std::system(start.c_str()) != 0) return 1;
    std::string server;
    std::getline(std::ifstream(state / "server"), server);

    std::cout << "cores: " << std::thread::hardware_concurrency() << ", clients: " << kClients
              << ", " << duration.count() << " s per configuration\n"
              << "store       servers  calls/s   p50 ms   p99 ms  errors\n";
    auto report = [](const char* store, int servers, const Figures& f) {
        std::printf("%-10s %8d %8.0f %8.2f %8.2f %7d\n", store, servers, f.callsPerSecond, f.p50,
                    f.p99, f.errors);
        std::fflush(stdout);
    };
    int database = 0;
    for (int servers : {1, 2, 4}) {
        const std::string name = "bench_" + std::to_string(++database);
        sql::openConnection(server + "/postgres")->exec("CREATE DATABASE " + name);
        e2e::TempDir runDir;
        report("postgresql", servers, run(server + "/" + name, servers, runDir.path(), duration));
    }
    e2e::TempDir sqliteDir;
    report("sqlite", 1, run("sqlite:" + (sqliteDir.path() / "store.db").string(), 1,
                            sqliteDir.path(), duration));
    std::system(("'" + script + "' stop '" + state.string() + "'").c_str());
    return 0;
}
