// The shop connector's throughput against the fake shop on loopback over
// HTTPS: products pushed (in batches of 100) and orders pulled (pages of
// 100, two items each), in objects per second, on a fresh SQLite store;
// and webhook deliveries of new orders taken by the listener, per second,
// with the time from a delivery's start to its order found in the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "FakeShop.h"
#include "store/StoreSetup.h"
#include "sync/Connector.h"
#include "sync/listener/WebhookListener.h"

namespace {

using namespace pedweb;
using sync::testing::FakeShop;
using sync::testing::Json;

constexpr const char* kKey = "ck_bench";
constexpr const char* kSecret = "cs_bench_segredo";

std::string padded(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

struct Bench {
    std::filesystem::path path;
    store::SecretBox secrets{store::SecretBox::Key{}};
    std::unique_ptr<FakeShop> shop;
    std::unique_ptr<sql::SqlConnection> db;

    explicit Bench(int products) {
        path = std::filesystem::temp_directory_path() /
               ("pedweb-sync-bench-" + std::to_string(::getpid()) + ".db");
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
        shop = std::make_unique<FakeShop>(kKey, kSecret);
        db = sql::openConnection("sqlite:" + path.string());
        store::prepareStore(*db, secrets, false);
        sql::SqlTransaction tx(*db);
        db->exec("INSERT INTO FILIAL VALUES ('0001', 'Matriz');"
                 "INSERT INTO PRECOBASE VALUES ('01', 'Varejo');"
                 "INSERT INTO MODPGTO (CDMODPGTO, DSMODPGTO) VALUES ('00001', 'Pix');");
        db->execute(
            "INSERT INTO PEDIDOWEB (NRSEQWEBSERVICE, DSWEBSERVICE, DSWEBSERVICEURL, DSCHAVECLIENTE,"
            " DSSENHACIFRADA, CDPRECOBASE, CDFILIAL, CDMODPGTO, IDTIPOPEDIDOWEB)"
            " VALUES ('0001', 'Loja', ?, ?, ?, '01', '0001', '00001', '1')",
            {shop->url(), kKey, secrets.seal(kSecret, "PEDIDOWEB.DSSENHACIFRADA")});
        for (int i = 1; i <= products; ++i) {
            const std::string code = padded(i, 6);
            db->execute("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO) VALUES (?, ?, ?)",
                        {code, "01.02." + padded(i, 4), "Produto " + code});
            db->execute("INSERT INTO ITEPRECOBASE (CDPRECOBASE, CDPRODUTO, VRITEPREBASE) VALUES ('01', ?, ?)",
                        {code, 10.0 + i});
            db->execute("INSERT INTO WSPRODUTO (NRSEQWEBSERVICE, CDPRODUTO, DSRESUMO, IDATUALIZADO)"
                        " VALUES ('0001', ?, 'Resumo', 'N')",
                        {code});
            db->execute("INSERT INTO WSFOTO (NRSEQWEBSERVICE, CDPRODUTO, NRSEQPROD, DSLINKFOTO, IDFOTOPRINC)"
                        " VALUES ('0001', ?, '0001', ?, 'S')",
                        {code, "https://fotos.exemplo/" + code + ".jpg"});
        }
        tx.commit();
    }
    ~Bench() {
        db.reset();
        shop.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
    }

    bool run() {
        sync::RunOptions options;
        options.transport.caFile = sync::testing::TestCertificates::shared().caFile.string();
        std::ostringstream progress;
        const auto outcomes = sync::runOnce(*db, secrets, options, progress);
        return !outcomes.empty() && outcomes.front().success;
    }
};

void BM_PushProducts(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<Bench>(products);
        state.ResumeTiming();
        if (!bench->run()) state.SkipWithError("a execução falhou");
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(products) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_PullOrders(benchmark::State& state) {
    const int orders = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench(2);
        bench.run();
        for (int n = 1; n <= orders; ++n) {
            Json lines = Json::array();
            for (int k = 1; k <= 2; ++k)
                lines.push_back({{"id", n * 10 + k}, {"product_id", 0}, {"sku", "01.02." + padded(k, 4)},
                                 {"quantity", 1}, {"price", "11.00"}, {"total", "11.00"}});
            bench.shop->addOrder({{"id", 100000 + n}, {"customer_id", 0}, {"payment_method", "pix"},
                                  {"billing", {{"cpf", "52998224725"}}}, {"total", "22.00"},
                                  {"line_items", lines}});
        }
        state.ResumeTiming();
        if (!bench.run()) state.SkipWithError("a execução falhou");
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(orders) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

Json benchOrder(long long id) {
    Json lines = Json::array();
    for (int k = 1; k <= 2; ++k)
        lines.push_back({{"id", id * 10 + k}, {"product_id", 0}, {"sku", "01.02." + padded(k, 4)},
                         {"quantity", 1}, {"price", "11.00"}, {"total", "11.00"}});
    return {{"id", id}, {"customer_id", 0}, {"payment_method", "pix"}, {"billing", {{"cpf", "52998224725"}}},
            {"total", "22.00"}, {"line_items", lines}};
}

// Each iteration: `senders` shops at once each place kDeliveries new
// orders one after another, each delivered by its webhook on a new
// connection (as the shop makes them). The latency is from a delivery's
// start until its order is read back from the store on the sender's own
// connection.
void BM_WebhookDeliveries(benchmark::State& state) {
    constexpr int kDeliveries = 100;
    const int senders = static_cast<int>(state.range(0));
    const bool tls = state.range(1) != 0;
    Bench bench(2);
    sync::ListenOptions listen;
    if (tls) {
        listen.tlsCertFile = sync::testing::TestCertificates::shared().certFile.string();
        listen.tlsKeyFile = sync::testing::TestCertificates::shared().keyFile.string();
    }
    sync::WebhookListener listener("sqlite:" + bench.path.string(), bench.secrets, listen, nullptr);
    const std::string base =
        std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(listener.port());
    sync::RunOptions options;
    options.transport.caFile = sync::testing::TestCertificates::shared().caFile.string();
    std::ostringstream progress;
    if (sync::subscribeAll(*bench.db, bench.secrets, options, base, progress) != 1) {
        state.SkipWithError(progress.str().c_str());
        return;
    }
    std::vector<double> latencies;
    std::atomic<long long> nextId{500000};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        std::vector<std::vector<double>> each(static_cast<std::size_t>(senders));
        std::atomic<bool> failed{false};
        for (int t = 0; t < senders; ++t)
            threads.emplace_back([&, t] {
                auto db = sql::openConnection("sqlite:" + bench.path.string());
                for (int n = 0; n < kDeliveries; ++n) {
                    const long long id = nextId++;
                    const auto start = std::chrono::steady_clock::now();
                    // The fake shop delivers as it files the order.
                    bench.shop->addOrder(benchOrder(id));
                    const bool found = !data::isNull(db->scalar(
                        "SELECT NRPEDIDO FROM WSPEDIDO WHERE CDPEDEXTERNO = ?", {std::to_string(id)}));
                    each[static_cast<std::size_t>(t)].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    if (!found) failed = true;
                }
            });
        for (auto& thread : threads) thread.join();
        if (failed) state.SkipWithError("uma entrega não gravou o pedido");
        for (const auto& times : each) latencies.insert(latencies.end(), times.begin(), times.end());
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))];
    };
    state.counters["webhooks_per_second"] =
        benchmark::Counter(static_cast<double>(senders * kDeliveries) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["stored_ms_p50"] = at(0.5);
    state.counters["stored_ms_p95"] = at(0.95);
    state.counters["stored_ms_max"] = at(1.0);
}

}  // namespace

BENCHMARK(BM_PushProducts)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PullOrders)->Arg(120)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Senders at once, and TLS on the listener.
BENCHMARK(BM_WebhookDeliveries)
    ->Args({1, 0})->Args({4, 0})->Args({1, 1})->Args({4, 1})
    ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
