// The cost of a whole read through the application server against a fair
// floor (the same SELECT on the same store in a bare SQLite step loop), and
// the server alone on a bare connection, at growing client counts; the two
// JSON libraries on the packet's decoding; a single-row write against a
// no-op call on the same connection.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "BenchStore.h"
#include "RawHttp.h"
#include "adapters/http/ArrivingReply.h"
#include "adapters/http/JsonCodec.h"
#include "adapters/http/RpcClient.h"
#include "adapters/sql/SqliteConnection.h"
#include "data/ClientDataSet.h"
#include "protocol/RemoteObject.h"
#include "protocol/Replies.h"
#include "server/AppServer.h"
#include "server/EmbeddedServer.h"
#include "server/PacketQuery.h"
#include "server/methods/Methods.h"
#include "store/DocumentNumbers.h"

namespace {

using namespace pedweb;

// The times of the floor, by row count, for the end-to-end ratio.
std::map<int, double>& floorMs() {
    static std::map<int, double> times;
    return times;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bench::BenchStore& storeFor(int clients) {
    return bench::benchStore(clients);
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

std::size_t valueBytes(const data::ClientDataSet& ds) {
    std::size_t bytes = 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        for (std::size_t f = 0; f < ds.fields().size(); ++f) {
            const auto v = ds.rowValue(r, static_cast<int>(f));
            if (const auto* t = std::get_if<std::string>(&v))
                bytes += t->size();
            else if (std::holds_alternative<double>(v))
                bytes += sizeof(double);
        }
    return bytes;
}

// The floor: GetCliente's own SELECT on the same store, with the server's
// connection settings, in a plain step loop that reads every column as text
// and keeps nothing.
void runFloor(benchmark::State& state, int clients, const sql::SqliteSettings& settings,
              bool record) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storeFor(clients).path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("store");
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, sql::sqliteSettingsPragmas(settings).c_str(), nullptr, nullptr, nullptr);
    const std::string sql = server::methods::clienteSql("sqlite", "1 = 1");
    std::size_t rows = 0, bytes = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
        rows = bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 9; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    sqlite3_close(db);
    if (record) floorMs()[clients] = median(times);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["value_bytes"] = static_cast<double>(bytes);
}

void BM_Floor(benchmark::State& state) {
    runFloor(state, static_cast<int>(state.range(0)), {}, true);
}

// The floor at 100k under other page cache and file mapping sizes (MiB), for
// the choice of the defaults.
void BM_FloorSettings(benchmark::State& state) {
    sql::SqliteSettings settings;
    settings.cacheBytes = state.range(0) << 20;
    settings.mmapBytes = state.range(1) << 20;
    runFloor(state, 100000, settings, false);
}

// The server alone: the request on a bare connection, the reply counted and
// dropped, with the times of its first and last byte.
void BM_ServerAlone(benchmark::State& state) {
    auto& store = storeFor(static_cast<int>(state.range(0)));
    server::EmbeddedServerOptions o;
    o.database = store.path;
    o.key = store::SecretBox::Key{};
    server::EmbeddedServer server(o);
    auto headers = bench::rpcHeaders();
    headers.emplace_back("Authorization", "Bearer " + server.token());
    bench::RawHttpConnection connection(server.port(), std::move(headers));
    const std::string request = bench::rpcRequest("GetCliente", {"T"});
    std::vector<double> first, last;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto reply = connection.post("/rpc", request);
        if (reply.status != 200) {
            state.SkipWithError("call failed");
            return;
        }
        bytes = reply.bytes;
        first.push_back(reply.firstByteMs);
        last.push_back(reply.lastByteMs);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["first_byte_ms"] = median(first);
    state.counters["last_byte_ms"] = median(last);
}

void BM_GetClienteEndToEnd(benchmark::State& state) {
    auto& store = storeFor(static_cast<int>(state.range(0)));
    server::EmbeddedServerOptions o;
    o.database = store.path;
    o.key = store::SecretBox::Key{};
    server::EmbeddedServer server(o);
    http::RpcClientOptions co;
    co.port = server.port();
    co.token = server.token();
    co.serverName = std::string(protocol::kServerName);
    co.serverGuid = std::string(protocol::kServerGuid);
    co.packRows = true;  // as the host reads into its data sets
    http::RpcClient client(co);
    std::size_t rows = 0;
    double dsBytes = 0, values = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto before = mallinfo2().uordblks;
        data::ClientDataSet ds("cdsCliente");
        defineClientFields(ds);
        auto result = client.call("GetCliente", {data::Value(std::string("T"))});
        ds.loadPacket(std::move(*result.packet));
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        result = {};
        // What the loaded data set holds, its rows taken from the decoder.
        // Signed: the call may also free what was held before it started.
        dsBytes = static_cast<double>(static_cast<long long>(mallinfo2().uordblks) -
                                      static_cast<long long>(before));
        values = static_cast<double>(valueBytes(ds));
        rows = static_cast<std::size_t>(ds.recordCount());
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["dataset_bytes_per_value_byte"] = values ? dsBytes / values : 0;
    // Against the floor measured in the same run.
    const auto floor = floorMs().find(static_cast<int>(state.range(0)));
    if (floor != floorMs().end() && floor->second > 0)
        state.counters["x_floor"] = median(times) / floor->second;
}

std::string packetJson(int clients) {
    auto db = sql::openConnection("sqlite:" + storeFor(clients).path.string());
    auto s = db->prepare(server::methods::clienteSql("sqlite", "1 = 1"));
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

// Loading a decoded packet into a client data set (its rows packed), the
// client's other step after decoding.
void BM_LoadPacket(benchmark::State& state) {
    const auto packet = http::decodePacket(packetJson(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        data::ClientDataSet ds("cdsCliente");
        defineClientFields(ds);
        ds.loadPacket(packet);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// A whole reply decoded and loaded into a client data set, the client's
// part of a read: `packed` 1 packs the rows straight from the text (the
// host's way), 0 builds the document and a value per cell first.
void BM_ReplyToDataSet(benchmark::State& state) {
    const std::string reply =
        R"({"jsonrpc":"2.0","id":1,"result":{"packet":)" + packetJson(static_cast<int>(state.range(0))) + "}}";
    const bool packed = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = reply;  // the decoder works in place
        data::ClientDataSet ds("cdsCliente");
        defineClientFields(ds);
        state.ResumeTiming();
        auto response = http::decodeResponse(body, packed);
        ds.loadPacket(std::move(*std::get<http::RpcResult>(response.outcome).packet));
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        response = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

// The same reply decoded as it arrives (ArrivingReply), handed over in the
// pieces the HTTP client reads (16 KiB), all at once: the parser thread's
// pace, which bounds how far behind the last byte it ends.
void BM_ArrivingReplyToDataSet(benchmark::State& state) {
    const std::string reply =
        R"({"jsonrpc":"2.0","id":1,"result":{"packet":)" + packetJson(static_cast<int>(state.range(0))) + "}}";
    for (auto _ : state) {
        state.PauseTiming();
        data::ClientDataSet ds("cdsCliente");
        defineClientFields(ds);
        state.ResumeTiming();
        http::ArrivingReply arriving(true);
        for (std::size_t at = 0; at < reply.size(); at += 16384)
            arriving.take(std::string_view(reply).substr(at, 16384));
        auto response = arriving.finish();
        ds.loadPacket(std::move(*std::get<http::RpcResult>(response.outcome).packet));
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        response = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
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
        o.key = store::SecretBox::Key{};
        return o;
    }
    static http::RpcClientOptions clientOptions(int port, const std::string& token) {
        http::RpcClientOptions co;
        co.port = port;
        co.token = token;
        co.serverName = std::string(protocol::kServerName);
        co.serverGuid = std::string(protocol::kServerGuid);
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

// The automatic registration of a picked list of N clients to web service
// 0001: the store's generated clients (all but the demo's few), listed in
// the order they were made. Each round starts with none of them attached.
std::vector<std::string> generatedClients(const bench::BenchStore& store) {
    auto db = sql::openConnection(store.url());
    auto codes = db->prepare("SELECT CDCLIENTE FROM CLIENTE WHERE CDCLIENTE LIKE 'B%' ORDER BY rowid");
    std::vector<std::string> out;
    while (codes->step()) out.emplace_back(codes->text(0));
    return out;
}

std::string pickedClients(const std::vector<std::string>& codes) {
    std::string list;
    for (const auto& code : codes) {
        if (!list.empty()) list += ',';
        list += code;
    }
    return list;
}

void detachPicked(sqlite3* db) {
    sqlite3_exec(db,
                 "DELETE FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001' AND CDCLIENTE LIKE 'B%'",
                 nullptr, nullptr, nullptr);
}

sqlite3* openBenchStore(const bench::BenchStore& store) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(store.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

// The web service's client list (GetCliePedWeb), the desktop's largest
// grid: every generated client attached to web service 0002, each with the
// dates its footer shows.
void attachForWebList(const bench::BenchStore& store) {
    auto db = sql::openConnection(store.url());
    db->execute(
        "INSERT INTO WSCLIENTE (NRSEQWEBSERVICE, CDCLIENTE, DSEMAILCLIE, IDATUALIZADO,"
        " DTULTALTCLIE, DTULTATUCLIE)"
        " SELECT '0002', C.CDCLIENTE, E.DSEMAILCLIE, 'S', '2026-12-18T10:30:00',"
        " '2026-12-18T11:45:00' FROM CLIENTE C"
        " LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
        " WHERE NOT EXISTS (SELECT 1 FROM WSCLIENTE W WHERE W.NRSEQWEBSERVICE = '0002'"
        " AND W.CDCLIENTE = C.CDCLIENTE)");
}

// Its floor: the method's own SELECT in a bare step loop, every column read
// as text.
void BM_WebListFloor(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    auto& store = storeFor(clients);
    attachForWebList(store);
    sqlite3* db = openBenchStore(store);
    sqlite3_exec(db, sql::sqliteSettingsPragmas({}).c_str(), nullptr, nullptr, nullptr);
    const std::string sql = server::methods::cliePedWebSql("1 = 1");
    std::vector<double> times;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, "0002", 4, SQLITE_STATIC);
        rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    sqlite3_close(db);
    floorMs()[-1 - clients] = median(times);
    state.counters["rows"] = static_cast<double>(rows);
}

// The same list through the RPC client into a data set with the packet's
// fields, as the desktop's grid is filled.
void BM_WebListEndToEnd(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    auto& store = storeFor(clients);
    attachForWebList(store);
    server::EmbeddedServerOptions o;
    o.database = store.path;
    o.key = store::SecretBox::Key{};
    server::EmbeddedServer server(o);
    http::RpcClientOptions co;
    co.port = server.port();
    co.token = server.token();
    co.serverName = std::string(protocol::kServerName);
    co.serverGuid = std::string(protocol::kServerGuid);
    co.packRows = true;
    http::RpcClient client(co);
    const std::vector<http::RpcParam> params = {data::Value(std::string("0002")),
                                                data::Value(std::string("T"))};
    std::vector<data::PacketColumn> fields;
    std::vector<double> times;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        data::ClientDataSet ds("cdsClientesWeb");
        auto result = client.call("GetCliePedWeb", params);
        if (fields.empty()) fields = result.packet->fields;
        for (const auto& f : fields) {
            data::FieldDef def;
            def.name = f.name;
            def.type = f.type;
            def.size = f.size;
            ds.addField(def);
        }
        ds.loadPacket(std::move(*result.packet));
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        rows = static_cast<std::size_t>(ds.recordCount());
    }
    state.counters["rows"] = static_cast<double>(rows);
    const auto floor = floorMs().find(-1 - clients);
    if (floor != floorMs().end() && floor->second > 0)
        state.counters["x_floor"] = median(times) / floor->second;
}

// The floor: the same work as one statement pair per code (is the client
// there, attach it unless attached), prepared once and run in one bare
// transaction, as a hand-written loop would do it.
void BM_CadAutoFloor(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    auto& store = storeFor(clients);
    const auto codes = generatedClients(store);
    sqlite3* db = openBenchStore(store);
    detachPicked(db);
    const char* check = "SELECT 1 FROM CLIENTE WHERE CDCLIENTE = ?";
    const char* insert =
        "INSERT INTO WSCLIENTE (NRSEQWEBSERVICE, CDCLIENTE, DSEMAILCLIE, IDATUALIZADO, "
        "DTULTALTCLIE) SELECT '0001', C.CDCLIENTE, E.DSEMAILCLIE, 'N', '2026-12-19T04:00:00'"
        "   FROM CLIENTE C"
        "   LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
        "  WHERE NOT EXISTS (SELECT 1 FROM WSCLIENTE W"
        "                     WHERE W.NRSEQWEBSERVICE = '0001' AND W.CDCLIENTE = C.CDCLIENTE)"
        "    AND C.CDCLIENTE = ?";
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt *c = nullptr, *i = nullptr;
        sqlite3_prepare_v2(db, check, -1, &c, nullptr);
        sqlite3_prepare_v2(db, insert, -1, &i, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& code : codes) {
            sqlite3_bind_text(c, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
            const int found = sqlite3_step(c);
            sqlite3_reset(c);
            if (found != SQLITE_ROW) {
                std::fprintf(stderr, "%s: %s\n", code.c_str(), sqlite3_errmsg(db));
                state.SkipWithError("client missing");
                break;
            }
            sqlite3_bind_text(i, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
            sqlite3_step(i);
            sqlite3_reset(i);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(c);
        if (state.error_occurred()) {
            sqlite3_finalize(i);
            break;
        }
        sqlite3_finalize(i);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        detachPicked(db);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    floorMs()[-clients] = median(times);
}

// The same through the RPC client and the in-process server, the list sent
// as the screen sends it.
void BM_CadAutoListed(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    auto& store = storeFor(clients);
    sqlite3* db = openBenchStore(store);
    detachPicked(db);
    server::EmbeddedServerOptions o;
    o.database = store.path;
    o.key = store::SecretBox::Key{};
    server::EmbeddedServer server(o);
    http::RpcClientOptions co;
    co.port = server.port();
    co.token = server.token();
    co.serverName = std::string(protocol::kServerName);
    co.serverGuid = std::string(protocol::kServerGuid);
    http::RpcClient client(co);
    const auto text = [](std::string s) { return data::Value(std::move(s)); };
    const std::vector<http::RpcParam> params = {
        text("0001"), text(""), text(pickedClients(generatedClients(store))), text("N"), text("N"), text(""),
        text("")};
    std::vector<double> times;
    double applied = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = client.call("SetCadAuto", params);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        applied = static_cast<double>(result.applied.value_or(-1));
        state.PauseTiming();
        detachPicked(db);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["applied"] = applied;
    const auto floor = floorMs().find(-clients);
    if (floor != floorMs().end() && floor->second > 0)
        state.counters["x_floor"] = median(times) / floor->second;
}

// A web service's clients changed in one delta (SetClieWeb): N rows of the
// web list, their e-mail set to a new text each round.
struct ClieWebRows {
    std::vector<std::string> codes;
    std::vector<std::string> mails;  // as the store holds them now
};

ClieWebRows clieWebRows(const bench::BenchStore& store, int rows) {
    attachForWebList(store);
    auto db = sql::openConnection(store.url());
    auto read = db->prepare(
        "SELECT CDCLIENTE, DSEMAILCLIE FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0002'"
        " AND CDCLIENTE LIKE 'B%' ORDER BY CDCLIENTE LIMIT ?");
    read->bindAll({static_cast<double>(rows)});
    ClieWebRows out;
    while (read->step()) {
        out.codes.emplace_back(read->text(0));
        out.mails.emplace_back(read->isNull(1) ? std::string() : std::string(read->text(1)));
    }
    return out;
}

std::string nextMail(const std::string& mail, int round) {
    return mail.substr(0, mail.find('#')) + "#" + std::to_string(round);
}

// Its floor: the statement the delta's updates run, prepared once and run
// per row in one bare transaction.
void BM_ClieWebFloor(benchmark::State& state) {
    auto& store = storeFor(100000);
    auto rows = clieWebRows(store, static_cast<int>(state.range(0)));
    sqlite3* db = openBenchStore(store);
    sqlite3_exec(db, sql::sqliteSettingsPragmas({}).c_str(), nullptr, nullptr, nullptr);
    const char* sql =
        "UPDATE WSCLIENTE SET DSEMAILCLIE = ?, DTULTALTCLIE = ?, IDATUALIZADO = ?"
        " WHERE NRSEQWEBSERVICE IS ? AND CDCLIENTE IS ? AND DSEMAILCLIE IS ?";
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const auto start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        const std::string now = data::DateTime::now().toIso();
        for (std::size_t i = 0; i < rows.codes.size(); ++i) {
            const std::string next = nextMail(rows.mails[i], round);
            sqlite3_bind_text(stmt, 1, next.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, now.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, "N", 1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, "0002", 4, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, rows.codes[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 6, rows.mails[i].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE || sqlite3_changes(db) != 1) {
                state.SkipWithError("update");
                break;
            }
            sqlite3_reset(stmt);
            rows.mails[i] = next;
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    sqlite3_close(db);
    floorMs()[-2000000 - static_cast<int>(state.range(0))] = median(times);
}

// The same rows changed through the RPC client: one SetClieWeb with a delta
// of N updates, as the screen saves an edited grid.
void BM_ClieWebDelta(benchmark::State& state) {
    auto& store = storeFor(100000);
    auto rows = clieWebRows(store, static_cast<int>(state.range(0)));
    server::EmbeddedServerOptions o;
    o.database = store.path;
    o.key = store::SecretBox::Key{};
    // With the request log on, as pedweb-server runs by default.
    std::ofstream log;
    if (state.range(1)) {
        log.open("/dev/null");
        o.log = &log;
    }
    server::EmbeddedServer server(o);
    http::RpcClientOptions co;
    co.port = server.port();
    co.token = server.token();
    co.serverName = std::string(protocol::kServerName);
    co.serverGuid = std::string(protocol::kServerGuid);
    http::RpcClient client(co);
    // Each change carries the whole row as the list gave it, as the
    // screen's data set sends it.
    const auto list = *client
                           .call("GetCliePedWeb",
                                 {data::Value(std::string("0002")), data::Value(std::string("T"))})
                           .packet;
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t r = 0; r < list.rows.size(); ++r)
        rowOf[std::get<std::string>(list.rows[r][0])] = r;
    const int mailField = server::fieldIndex(list.fields, "DSEMAILCLIE");
    std::vector<double> times;
    int round = 1000;  // other texts than the floor's
    for (auto _ : state) {
        ++round;
        state.PauseTiming();
        data::Delta delta{list.fields, {}};
        std::vector<std::string> next;
        for (std::size_t i = 0; i < rows.codes.size(); ++i) {
            next.push_back(nextMail(rows.mails[i], round));
            data::NamedValues old;
            const auto& row = list.rows[rowOf.at(rows.codes[i])];
            for (std::size_t f = 0; f < list.fields.size(); ++f)
                old.emplace_back(list.fields[f].name, static_cast<int>(f) == mailField
                                                          ? data::Value(rows.mails[i])
                                                          : row[f]);
            delta.changes.push_back(
                {data::ChangeOp::Update, std::move(old), {{"DSEMAILCLIE", next.back()}}});
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        client.call("SetClieWeb", {delta});
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        rows.mails = std::move(next);
    }
    const auto floor = floorMs().find(-2000000 - static_cast<int>(state.range(0)));
    state.counters["ms"] = median(times);
    if (floor != floorMs().end() && floor->second > 0)
        state.counters["x_floor"] = median(times) / floor->second;
}

}  // namespace

BENCHMARK(BM_Floor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSettings)
    ->ArgNames({"cache_mb", "mmap_mb"})
    ->Args({2, 0})
    ->Args({8, 0})
    ->Args({32, 0})
    ->Args({2, 256})
    ->Args({8, 256})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerAlone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetClienteEndToEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRapidjson)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyToDataSet)
    ->ArgNames({"clients", "packed"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrivingReplyToDataSet)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNlohmann)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebListFloor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebListEndToEnd)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadAutoFloor)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CadAutoListed)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClieWebFloor)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClieWebDelta)
    ->ArgNames({"rows", "log"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRowWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoOpCall)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
