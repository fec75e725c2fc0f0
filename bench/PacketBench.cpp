// The cost of a whole read through the application server against the same
// SELECT run directly on SQLite, at growing client counts; the two JSON
// libraries on the packet's decoding; a single-row write against a no-op
// call on the same connection.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/adapters/http/JsonCodec.h"
#include "platform/adapters/http/RpcClient.h"
#include "platform/data/ClientDataSet.h"
#include "server/AppServer.h"
#include "server/DocumentNumbers.h"
#include "server/EmbeddedServer.h"
#include "server/ServerObject.h"

namespace {

using namespace pedweb;

// The SELECT behind GetCliente("T").
constexpr const char* kClientQuery =
    "SELECT 'N' AS IDMARCADO, C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE,"
    "       C.NMFANTCLIE, E.DSEMAILCLIE, E.DSENDECLIE, C.IDCLIEATIV"
    "  FROM CLIENTE C"
    "  LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
    " WHERE C.IDCLIEATIV = 'S' AND (? = 'T' OR C.CDCLIENTE = ?)"
    " ORDER BY C.NMRAZSOCCLIE, C.CDCLIENTE";

server::SecretBox benchSecrets() {
    return server::SecretBox(server::SecretBox::Key{});
}

// A store with the demo data and `clients` clients in all.
struct Store {
    std::filesystem::path path;
    explicit Store(int clients) {
        path = std::filesystem::temp_directory_path() / ("pedweb-bench-" + std::to_string(clients) +
                                                         "-" + std::to_string(::getpid()) + ".db");
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
        auto db = sql::openConnection("sqlite:" + path.string());
        server::prepareStore(*db, benchSecrets(), true);
        sql::SqlTransaction tx(*db);
        auto client = db->prepare(
            "INSERT INTO CLIENTE (CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMRAZSOCCLIE, NMFANTCLIE,"
            " IDCLIEATIV) VALUES (?, 'F', ?, ?, ?, 'S')");
        auto address = db->prepare(
            "INSERT INTO ENDECLIE (CDCLIENTE, IDTPENDECLIE, DSENDECLIE, DSEMAILCLIE) VALUES (?, "
            "'P', "
            "?, ?)");
        const int existing = static_cast<int>(
            std::get<double>(db->scalar("SELECT COUNT(*) FROM CLIENTE WHERE IDCLIEATIV = 'S'")));
        for (int i = existing; i < clients; ++i) {
            const std::string code = "B" + std::to_string(100000 + i);
            std::string digits = std::to_string(100000000 + i * 7);
            client->reset();
            client->bindAll({code, server::withCheckDigits(digits.substr(0, 9)),
                             "Cliente de Medição Número " + std::to_string(i) + " Ltda",
                             "Medição " + std::to_string(i)});
            client->step();
            address->reset();
            address->bindAll({code, "Rua das Medições, " + std::to_string(i),
                              "cliente" + std::to_string(i) + "@exemplo.com.br"});
            address->step();
        }
        tx.commit();
    }
    ~Store() {
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
    }
};

Store& storeFor(int clients) {
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& s = stores[clients];
    if (!s) s = std::make_unique<Store>(clients);
    return *s;
}

void defineClientFields(data::ClientDataSet& ds) {
    auto text = [&](const char* name, int size) {
        data::FieldDef def;
        def.name = name;
        def.size = size;
        ds.addField(def);
    };
    text("IDMARCADO", 1);
    text("CDCLIENTE", 21);
    text("IDTPIJURCLIE", 1);
    text("NRINSJURCLIE", 20);
    text("NMRAZSOCCLIE", 50);
    text("NMFANTCLIE", 50);
    text("DSEMAILCLIE", 100);
    text("DSENDECLIE", 50);
    text("IDCLIEATIV", 1);
}

std::size_t valueBytes(const data::DataPacket& packet) {
    std::size_t bytes = 0;
    for (const auto& row : packet.rows)
        for (const auto& v : row) {
            if (const auto* t = std::get_if<std::string>(&v))
                bytes += t->size();
            else if (std::holds_alternative<double>(v))
                bytes += sizeof(double);
        }
    return bytes;
}

void BM_DirectQuery(benchmark::State& state) {
    auto db =
        sql::openConnection("sqlite:" + storeFor(static_cast<int>(state.range(0))).path.string());
    std::size_t rows = 0;
    for (auto _ : state) {
        auto s = db->prepare(kClientQuery);
        s->bindAll({std::string("T"), std::string("T")});
        std::vector<std::vector<data::Value>> result;
        while (s->step()) {
            std::vector<data::Value> row;
            row.reserve(9);
            for (int c = 0; c < 9; ++c) row.push_back(s->value(c));
            result.push_back(std::move(row));
        }
        rows = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_GetClienteEndToEnd(benchmark::State& state) {
    auto& store = storeFor(static_cast<int>(state.range(0)));
    server::EmbeddedServerOptions o;
    o.database = store.path;
    o.key = server::SecretBox::Key{};
    server::EmbeddedServer server(o);
    http::RpcClientOptions co;
    co.port = server.port();
    co.token = server.token();
    co.serverName = std::string(server::kServerName);
    co.serverGuid = std::string(server::kServerGuid);
    http::RpcClient client(co);
    std::size_t rows = 0;
    double dsBytes = 0, values = 0;
    for (auto _ : state) {
        data::ClientDataSet ds("cdsCliente");
        defineClientFields(ds);
        const auto result = client.call("GetCliente", {data::Value(std::string("T"))});
        const auto before = mallinfo2().uordblks;
        ds.loadPacket(*result.packet);
        state.PauseTiming();
        dsBytes = static_cast<double>(mallinfo2().uordblks - before);
        values = static_cast<double>(valueBytes(*result.packet));
        rows = static_cast<std::size_t>(ds.recordCount());
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["dataset_bytes_per_value_byte"] = values ? dsBytes / values : 0;
}

std::string packetJson(int clients) {
    auto db = sql::openConnection("sqlite:" + storeFor(clients).path.string());
    auto s = db->prepare(kClientQuery);
    s->bindAll({std::string("T"), std::string("T")});
    data::DataPacket packet;
    for (const char* name :
         {"IDMARCADO", "CDCLIENTE", "IDTPIJURCLIE", "NRINSJURCLIE", "NMRAZSOCCLIE", "NMFANTCLIE",
          "DSEMAILCLIE", "DSENDECLIE", "IDCLIEATIV"})
        packet.fields.push_back({name, data::FieldType::Text, 100});
    while (s->step()) {
        std::vector<data::Value> row;
        for (int c = 0; c < 9; ++c) row.push_back(s->value(c));
        packet.rows.push_back(std::move(row));
    }
    return http::encodePacket(packet);
}

void BM_DecodeRapidjson(benchmark::State& state) {
    const std::string json = packetJson(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(http::decodePacket(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

// The same decoding over nlohmann-json, for the choice of library.
void BM_DecodeNlohmann(benchmark::State& state) {
    const std::string json = packetJson(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto doc = nlohmann::json::parse(json);
        data::DataPacket packet;
        for (const auto& f : doc.at("fields"))
            packet.fields.push_back(
                {f.at("name").get<std::string>(), data::FieldType::Text, f.at("size").get<int>()});
        packet.rows.reserve(doc.at("rows").size());
        for (const auto& r : doc.at("rows")) {
            std::vector<data::Value> row;
            row.reserve(r.size());
            for (const auto& v : r) {
                if (v.is_null())
                    row.emplace_back();
                else
                    row.emplace_back(v.get<std::string>());
            }
            packet.rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

// A single-row write through SetModWeb against the cheapest read, on one connection.
struct WriteFixture {
    server::EmbeddedServer server;
    http::RpcClient client;
    data::DataPacket mode;
    static server::EmbeddedServerOptions options() {
        server::EmbeddedServerOptions o;
        o.database = storeFor(1000).path;
        o.key = server::SecretBox::Key{};
        return o;
    }
    static http::RpcClientOptions clientOptions(int port, const std::string& token) {
        http::RpcClientOptions co;
        co.port = port;
        co.token = token;
        co.serverName = std::string(server::kServerName);
        co.serverGuid = std::string(server::kServerGuid);
        return co;
    }
    WriteFixture() : server(options()), client(clientOptions(server.port(), server.token())) {
        mode = *client
                    .call("GetModPedWeb",
                          {data::Value(std::string("0001")), data::Value(std::string("00001"))})
                    .packet;
    }
};

void BM_SingleRowWrite(benchmark::State& state) {
    WriteFixture f;
    int n = 0;
    for (auto _ : state) {
        data::NamedValues old;
        for (std::size_t i = 0; i < f.mode.fields.size(); ++i)
            old.emplace_back(f.mode.fields[i].name, f.mode.rows[0][i]);
        const std::string next = "m" + std::to_string(++n);
        f.client.call("SetModWeb",
                      {data::Delta{f.mode.fields,
                                   {{data::ChangeOp::Update, old, {{"CDMODEXTERNO", next}}}}}});
        // What a merge of the change log leaves in the row.
        f.mode.rows[0][3] = next;
    }
}

void BM_NoOpCall(benchmark::State& state) {
    WriteFixture f;
    for (auto _ : state) f.client.call("GetPrecoBase", {data::Value(std::string("zz"))});
}

}  // namespace

BENCHMARK(BM_DirectQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetClienteEndToEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRapidjson)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNlohmann)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRowWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoOpCall)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
