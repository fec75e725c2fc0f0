// pedweb-server run as an operator runs it: first start, refusals at
// start, key rotation, backup while serving, metrics, and the drain on
// SIGTERM.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "Process.h"
#include "RawHttp.h"
#include "adapters/http/RpcClient.h"
#include "adapters/http/RpcErrors.h"
#include "adapters/sql/SqlConnection.h"
#include "server/Authentication.h"
#include "protocol/RemoteObject.h"

namespace pedweb::server::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ServerOperations : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("ops.") + test->name() + "." + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string db() const { return "sqlite:" + (dir_ / "store.db").string(); }
    std::string key(const char* name = "secret.key") const { return (dir_ / name).string(); }
    std::string tokens() const { return (dir_ / "tokens").string(); }

    // The server with its store, key and token files, plus `more`.
    std::vector<std::string> args(std::vector<std::string> more, const std::string& keyFile = {}) {
        std::vector<std::string> a = {"--db", db(), "--secret-key-file",
                                      keyFile.empty() ? key() : keyFile};
        if (std::find(more.begin(), more.end(), "--token-file") == more.end())
            a.insert(a.end(), {"--token-file", tokens()});
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    // Runs a command to its end: exit status and everything on standard error.
    std::pair<int, std::string> run(const std::vector<std::string>& a) {
        e2e::Process p(PEDWEB_SERVER_BIN, a);
        p.closeInput();
        std::string err;
        while (auto line = p.readErrorLine(10s)) err += *line + "\n";
        return {p.wait(10s), err};
    }

    void init(std::vector<std::string> more = {"--seed-demo"}) {
        more.insert(more.begin(), "--init");
        const auto [status, err] = run(args(more));
        ASSERT_EQ(status, 0) << err;
    }

    // A serving server: its process, its port and, when on, its metrics port.
    struct Serving {
        std::unique_ptr<e2e::Process> process;
        int port = 0, metricsPort = 0;
        std::string log;
        Serving() = default;
        Serving(Serving&&) = default;
        ~Serving() {
            if (!process) return;
            process->terminate();
            process->wait(15s);
        }
    };
    std::optional<Serving> start(std::vector<std::string> a) {
        Serving s;
        s.process = std::make_unique<e2e::Process>(PEDWEB_SERVER_BIN, a);
        static const std::regex serving("atendendo em [0-9.]+:([0-9]+)");
        static const std::regex metrics("métricas em [0-9.]+:([0-9]+)");
        const bool wantMetrics =
            std::find(a.begin(), a.end(), "--metrics-listen") != a.end();
        while (auto line = s.process->readErrorLine(10s)) {
            s.log += *line + "\n";
            std::smatch m;
            if (std::regex_search(*line, m, serving)) s.port = std::stoi(m[1]);
            if (std::regex_search(*line, m, metrics)) s.metricsPort = std::stoi(m[1]);
            if (s.port && (!wantMetrics || s.metricsPort)) return s;
        }
        ADD_FAILURE() << "did not start: " << s.log;
        return std::nullopt;
    }

    // A client sending the first token of the server's token file.
    http::RpcClient client(int port) const {
        http::RpcClientOptions o;
        o.port = port;
        o.token = readTokenFile(tokens());
        o.serverName = std::string(protocol::kServerName);
        o.serverGuid = std::string(protocol::kServerGuid);
        return http::RpcClient(o);
    }

    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    fs::path dir_;
};

constexpr int kRefused = 78;

TEST_F(ServerOperations, FirstStartMakesKeyTokensAndStoreAndLaterStartsRefuseALostStore) {
    auto first = start(args({"--token-file", tokens(), "--listen", "127.0.0.1:0", "--init-if-new"}));
    ASSERT_TRUE(first);
    EXPECT_EQ(modeOf(key()), 0600u);
    EXPECT_EQ(modeOf(tokens()), 0600u);
    EXPECT_NO_THROW(client(first->port).call("GetPedidoWeb", {data::Value("T")}));
    first->process->terminate();
    EXPECT_EQ(first->process->wait(15s), 0);
    const std::string keyText = (std::stringstream() << std::ifstream(key()).rdbuf()).str();

    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove((dir_ / "store.db").string() + suffix);
    const auto [status, err] =
        run(args({"--token-file", tokens(), "--listen", "127.0.0.1:0", "--init-if-new"}));
    EXPECT_EQ(status, kRefused);
    EXPECT_NE(err.find("não existe"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "store.db"));
    // The key is kept as it was.
    EXPECT_EQ((std::stringstream() << std::ifstream(key()).rdbuf()).str(), keyText);
}

TEST_F(ServerOperations, WrongOrMissingKeyIsRefusedAtStart) {
    init();
    std::ofstream(key("other.key")) << std::string(64, 'a') << "\n";
    fs::permissions(key("other.key"), fs::perms::owner_read | fs::perms::owner_write);
    auto [status, err] = run(args({"--listen", "127.0.0.1:0"}, key("other.key")));
    EXPECT_EQ(status, kRefused);
    EXPECT_NE(err.find("não é a chave deste banco"), std::string::npos) << err;

    fs::remove(key());
    std::tie(status, err) = run(args({"--init"}));
    EXPECT_EQ(status, kRefused);
    EXPECT_NE(err.find("restaure o arquivo de chave"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(key()));
}

TEST_F(ServerOperations, RotatedKeyAloneOpensTheSecrets) {
    init();
    auto [status, err] = run(args({"--rotate-key", key("new.key")}));
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(modeOf(key("new.key")), 0600u);
    std::tie(status, err) = run(args({"--listen", "127.0.0.1:0"}));
    EXPECT_EQ(status, kRefused) << err;
    auto serving = start(args({"--listen", "127.0.0.1:0"}, key("new.key")));
    ASSERT_TRUE(serving);
    const auto result = client(serving->port).call("GetPedidoWeb", {data::Value("0001")});
    ASSERT_TRUE(result.packet);
    const auto& fields = result.packet->fields;
    const auto at = std::find_if(fields.begin(), fields.end(),
                                 [](const auto& f) { return f.name == "DSSENHACLIENTE"; });
    ASSERT_NE(at, fields.end());
    EXPECT_EQ(result.packet->rows.at(0).at(at - fields.begin()),
              data::Value(std::string("cs_demo_loja_4c1e8b2a")));
}

TEST_F(ServerOperations, BackupWhileServingRestoresIntoANewStore) {
    init();
    auto serving = start(args({"--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(serving);
    auto c = client(serving->port);
    c.call("GetPedidoWeb", {data::Value("T")});
    const std::string backup = (dir_ / "backup.db").string();
    auto [status, err] = run({"--db", db(), "--backup", backup});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NO_THROW(c.call("GetPedidoWeb", {data::Value("T")}));  // still serving

    const std::string restored = "sqlite:" + (dir_ / "restored.db").string();
    std::tie(status, err) = run({"--db", restored, "--restore", backup});
    ASSERT_EQ(status, 0) << err;
    std::tie(status, err) = run({"--db", db(), "--restore", backup});
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("já existe"), std::string::npos) << err;

    auto again = start({"--db", restored, "--secret-key-file", key(), "--token-file", tokens(),
                        "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(again);
    EXPECT_EQ(client(again->port).call("GetCliePedWeb", {data::Value("0001"), data::Value("T")})
                  .packet->rows.size(),
              30u);
}

// GET over a plain socket: the body, and the status (0 when no answer).
std::string httpGet(int port, const std::string& path, int* status = nullptr) {
    if (status) *status = 0;
    server::testing::RawConnection connection(port);
    if (!connection.connected() ||
        !connection.send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
        return {};
    const std::string answer = connection.readAll(std::chrono::milliseconds(5000));
    if (answer.rfind("HTTP/1.1 ", 0) != 0) return {};
    if (status) *status = std::stoi(answer.substr(9, 3));
    const auto body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

TEST_F(ServerOperations, MetricsAreOffByDefaultAndOnTheirOwnAddressWhenAsked) {
    init();
    auto plain = start(args({"--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(plain);
    int status = 0;
    httpGet(plain->port, "/metrics", &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(plain->log.find("métricas"), std::string::npos);
    plain->process->terminate();
    plain->process->wait(15s);

    auto serving = start(args({"--listen", "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0"}));
    ASSERT_TRUE(serving);
    ASSERT_NE(serving->metricsPort, serving->port);
    auto c = client(serving->port);
    c.call("GetPedidoWeb", {data::Value("T")});
    EXPECT_THROW(c.call("GetNada", {}), http::RpcError);
    const std::string text = httpGet(serving->metricsPort, "/metrics", &status);
    EXPECT_EQ(status, 200);
    for (const char* expected :
         {"pedweb_rpc_requests_total{method=\"GetPedidoWeb\"} 1\n",
          "pedweb_rpc_errors_total{method=\"GetPedidoWeb\"} 0\n",
          "pedweb_rpc_errors_total{method=\"desconhecido\"} 1\n",
          "pedweb_rpc_duration_seconds_count{method=\"GetPedidoWeb\"} 1\n",
          "# TYPE pedweb_rpc_duration_seconds histogram\n", "pedweb_http_workers 8\n",
          "pedweb_store_connections_max 8\n", "# TYPE pedweb_http_queue_depth gauge\n",
          "# TYPE pedweb_http_busy_workers gauge\n", "pedweb_rpc_conflicts_total{method=\"SetPedidoWeb\"} 0\n",
          "pedweb_sync_log_readable 1\n", "pedweb_sync_runs_total{web_service=\"0001\"} 0\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    httpGet(serving->port, "/metrics", &status);
    EXPECT_EQ(status, 404);
}

TEST_F(ServerOperations, WriteInFlightAtSigtermIsAppliedWholeAndAnswered) {
    init();
    auto serving = start(args({"--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(serving);
    auto c = client(serving->port);
    const auto packet = c.call("GetCliePedWeb", {data::Value("0001"), data::Value("T")}).packet;
    ASSERT_TRUE(packet);
    data::Delta delta{packet->fields, {}};
    for (const char* code : {"000033", "000034", "000035", "000036", "000037"})
        delta.changes.push_back(
            {data::ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0001"}, {"CDCLIENTE", code}}});

    // The store is held by another writer, so the write waits inside the
    // server while SIGTERM arrives.
    auto holder = sql::openConnection(db());
    holder->exec("BEGIN IMMEDIATE");
    auto reply = std::async(std::launch::async, [&] {
        return c.call("SetClieWeb", {delta});
    });
    std::this_thread::sleep_for(300ms);
    serving->process->terminate();
    std::this_thread::sleep_for(300ms);
    // No new connection is taken once stopping.
    int status = 0;
    httpGet(serving->port, "/health", &status);
    EXPECT_EQ(status, 0);
    holder->exec("ROLLBACK");

    ASSERT_EQ(reply.wait_for(10s), std::future_status::ready);
    const auto result = reply.get();
    EXPECT_EQ(result.applied, 5);
    EXPECT_EQ(serving->process->wait(15s), 0);
    EXPECT_EQ(std::get<double>(holder->scalar(
                  "SELECT COUNT(*) FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001' AND "
                  "CDCLIENTE IN ('000033','000034','000035','000036','000037')")),
              5);
}

}  // namespace
}  // namespace pedweb::server::testing
