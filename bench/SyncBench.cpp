// The shop connector's throughput against the fake shop on loopback over
// HTTPS: products pushed (in batches of 100) and orders pulled (pages of
// 100, two items each), in objects per second, on a fresh SQLite store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "FakeShop.h"
#include "store/StoreSetup.h"
#include "sync/Connector.h"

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

}  // namespace

BENCHMARK(BM_PushProducts)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PullOrders)->Arg(120)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
