// The server over real HTTP on loopback: in process, and as its own process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "RawHttp.h"
#include "StoreFixture.h"
#include "adapters/http/RpcClient.h"
#include "adapters/http/RpcErrors.h"
#include "server/EmbeddedServer.h"
#include "server/HttpServer.h"
#include "protocol/RemoteObject.h"

extern char** environ;

namespace pedweb::server::testing {
namespace {

http::RpcClientOptions clientFor(int port, const std::string& token, bool named = true) {
    http::RpcClientOptions o;
    o.port = port;
    o.token = token;
    if (named) {
        o.serverName = std::string(protocol::kServerName);
        o.serverGuid = std::string(protocol::kServerGuid);
    }
    return o;
}

// Sends raw bytes and returns the status line of the answer ("" on timeout).
std::string statusLine(int port, const std::string& request) {
    RawConnection connection(port);
    if (!connection.connected() || !connection.send(request)) return {};
    return connection.readStatusLine();
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = tempPath(".db");
        removeDatabase(path_);
        EmbeddedServerOptions o;
        o.database = path_;
        o.key = store::SecretBox::Key{};
        o.threads = 2;
        o.maxBodyBytes = 4096;
        server_ = std::make_unique<EmbeddedServer>(o);
    }
    void TearDown() override {
        server_.reset();
        removeDatabase(path_);
    }
    int port() const { return server_->port(); }
    const std::string& token() const { return server_->token(); }

    std::filesystem::path path_;
    std::unique_ptr<EmbeddedServer> server_;
};

TEST_F(HttpTest, ReadsTravelAsPackets) {
    http::RpcClient client(clientFor(port(), token()));
    const auto result = client.call("GetPedidoWeb", {data::Value("T")});
    ASSERT_TRUE(result.packet);
    EXPECT_EQ(result.packet->rows.size(), 2u);
    EXPECT_EQ(
        client.call("GetCliePedWeb", {data::Value("0001"), data::Value("T")}).packet->rows.size(),
        30u);
}

TEST_F(HttpTest, ErrorsTravelWithTheirCodeAndMessage) {
    http::RpcClient client(clientFor(port(), token()));
    try {
        client.call("GetNada", {});
        FAIL() << "answered";
    } catch (const http::RpcError& e) {
        EXPECT_EQ(e.code(), http::rpc::kMethodNotFound);
        EXPECT_STREQ(e.what(), "O método GetNada não existe no servidor de aplicação.");
    }
}

TEST_F(HttpTest, RequestNamingNoServerObjectIsRefused) {
    http::RpcClient client(clientFor(port(), token(), false));
    try {
        client.call("GetWeb", {data::Value("T")});
        FAIL() << "answered";
    } catch (const http::RpcError& e) {
        EXPECT_EQ(e.code(), http::rpc::kUnknownServerObject);
    }
}

TEST_F(HttpTest, HealthAnswersWhileTheStoreIsReachable) {
    const std::string line =
        statusLine(port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(line, "HTTP/1.1 200 OK");
}

struct RefusalCase {
    const char* name;
    const char* head;  // request line and headers, without the final blank line
    const char* status;
};

class HttpRefusalTest : public HttpTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HttpRefusalTest, IsRefusedBeforeTheBodyIsRead) {
    EXPECT_EQ(statusLine(port(), std::string(GetParam().head) + "\r\n\r\n"), GetParam().status);
    // And the server goes on serving.
    EXPECT_EQ(statusLine(port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
              "HTTP/1.1 200 OK");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRefusalTest,
    ::testing::Values(
        RefusalCase{"Oversized",
                    "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                    "Content-Length: 100000000",
                    "HTTP/1.1 413 Payload Too Large"},
        RefusalCase{"Chunked",
                    "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                    "Transfer-Encoding: chunked",
                    "HTTP/1.1 411 Length Required"},
        RefusalCase{"ChunkedPut", "PUT /rpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked",
                    "HTTP/1.1 411 Length Required"},
        RefusalCase{"BadLength", "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 12abc",
                    "HTTP/1.1 400 Bad Request"},
        RefusalCase{"NoLength", "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json",
                    "HTTP/1.1 411 Length Required"},
        RefusalCase{
            "NotJson",
            "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: 0",
            "HTTP/1.1 415 Unsupported Media Type"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AuthCase {
    const char* name;
    const char* authorization;  // the header line, or "" for none
};

class HttpAuthTest : public HttpTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(HttpAuthTest, CallWithoutTheTokenGets401AndNothingElse) {
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"GetPedidoWeb","params":["T"]})";
    RawConnection c(port());
    c.send("POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
           std::string(GetParam().authorization) +
           "X-Server-Name: " + std::string(protocol::kServerName) + "\r\nX-Server-GUID: " +
           std::string(protocol::kServerGuid) + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body);
    const std::string answer = c.readAll();
    EXPECT_EQ(statusOf(answer), "HTTP/1.1 401 Unauthorized");
    EXPECT_NE(answer.find(R"("error":{"code":-32003,"message":"não autorizado"})"),
              std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("DSWEBSERVICE"), std::string::npos);
    EXPECT_EQ(countResponses(answer), 1u);
    EXPECT_TRUE(c.closed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpAuthTest,
    ::testing::Values(AuthCase{"NoHeader", ""},
                      AuthCase{"WrongToken", "Authorization: Bearer nao-e-este\r\n"},
                      AuthCase{"EmptyToken", "Authorization: Bearer \r\n"},
                      AuthCase{"OtherScheme", "Authorization: Basic dXNlcjpwYXNz\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, RightTokenIsAcceptedAndHealthNeedsNone) {
    http::RpcClient client(clientFor(port(), token()));
    EXPECT_TRUE(client.call("GetPedidoWeb", {data::Value("T")}).packet);
    http::RpcClient stranger(clientFor(port(), "x" + token()));
    try {
        stranger.call("GetPedidoWeb", {data::Value("T")});
        FAIL() << "answered";
    } catch (const http::TransportError& e) {
        EXPECT_NE(std::string(e.what()).find("HTTP 401"), std::string::npos) << e.what();
    }
    EXPECT_EQ(statusLine(port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
              "HTTP/1.1 200 OK");
}

TEST(HttpEmbedded, TokensNeverReachTheLog) {
    const auto path = tempPath(".db");
    removeDatabase(path);
    std::ostringstream logged;
    std::string token;
    {
        EmbeddedServerOptions o;
        o.database = path;
        o.key = store::SecretBox::Key{};
        o.log = &logged;
        EmbeddedServer server(o);
        token = server.token();
        http::RpcClient(clientFor(server.port(), token)).call("GetPedidoWeb", {data::Value("T")});
        http::RpcClient wrong(clientFor(server.port(), "token-errado-" + token));
        EXPECT_THROW(wrong.call("GetPedidoWeb", {data::Value("T")}), http::TransportError);
    }
    EXPECT_NE(logged.str().find("GetPedidoWeb"), std::string::npos);
    EXPECT_NE(logged.str().find("code=401"), std::string::npos) << logged.str();
    EXPECT_EQ(logged.str().find(token), std::string::npos) << logged.str();
    EXPECT_EQ(logged.str().find("token-errado"), std::string::npos) << logged.str();
    removeDatabase(path);
}

TEST(HttpEmbedded, EachRunHasItsOwnRandomToken) {
    const auto path = tempPath(".db");
    removeDatabase(path);
    EmbeddedServerOptions o;
    o.database = path;
    o.key = store::SecretBox::Key{};
    std::string first;
    {
        EmbeddedServer a(o);
        first = a.token();
    }
    EmbeddedServer b(o);
    EXPECT_GE(first.size(), 32u);
    EXPECT_NE(first, b.token());
    http::RpcClient stale(clientFor(b.port(), first));
    EXPECT_THROW(stale.call("GetPedidoWeb", {data::Value("T")}), http::TransportError);
    removeDatabase(path);
}

// pedweb-server as its own process over a scratch folder with a store, a key
// and a token file.
class ServerProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = tempPath(".dir");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<pedweb::testing::ScratchDatabase>(dir_ / "store.db");
        db_ = store_->url();
        key_ = (dir_ / "key").string();
        tokens_ = (dir_ / "tokens").string();
        std::ofstream(tokens_) << "# callers\n" << kToken << "\n";
        std::filesystem::permissions(tokens_, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        ASSERT_EQ(waitExit(spawn({"--db", db_, "--secret-key-file", key_, "--init", "--seed-demo"})),
                  0);
    }
    void TearDown() override {
        // Never left running when a test fails half way.
        for (const pid_t pid : started_)
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    pid_t spawn(std::vector<std::string> args, int* stderrRead = nullptr) {
        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stderrRead) {
            EXPECT_EQ(::pipe(pipeFds), 0);
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        args.insert(args.begin(), PEDWEB_SERVER_BIN);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, PEDWEB_SERVER_BIN, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        started_.push_back(pid);
        if (stderrRead) {
            ::close(pipeFds[1]);
            *stderrRead = pipeFds[0];
        }
        return pid;
    }

    static int waitExit(pid_t pid, int tenthsOfSecond = 300) {
        int status = -1;
        for (int i = 0; i < tenthsOfSecond * 10 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (status == -1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Starts serving and returns the port from the first line it writes.
    int serve(std::vector<std::string> extra, pid_t& pid, std::string* firstLine = nullptr) {
        std::vector<std::string> args = {"--db", db_, "--secret-key-file", key_};
        args.insert(args.end(), extra.begin(), extra.end());
        int err = -1;
        pid = spawn(args, &err);
        std::string line;
        pollfd readable{err, POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1) {
            char buffer[256];
            const ssize_t n = ::read(err, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(err);
        if (firstLine) *firstLine = line;
        const auto colon = line.rfind(':');
        return colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
    }

    static constexpr const char* kToken = "um-token-de-teste-bem-comprido-0123456789";
    std::filesystem::path dir_;
    std::unique_ptr<pedweb::testing::ScratchDatabase> store_;
    std::string db_, key_, tokens_;
    std::vector<pid_t> started_;
};

TEST_F(ServerProcess, ServesOverLoopbackWithATokenAndStopsOnSignal) {
    pid_t server = 0;
    const int port =
        serve({"--token-file", tokens_, "--listen", "127.0.0.1:0", "--quiet"}, server);
    ASSERT_GT(port, 0);
    http::RpcClient client(clientFor(port, kToken));
    EXPECT_EQ(client.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
    http::RpcClient stranger(clientFor(port, "outro-token"));
    EXPECT_THROW(stranger.call("GetPreco", {data::Value("T")}), http::TransportError);
    client.close();
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

TEST_F(ServerProcess, NoAuthIsAcceptedOnLoopback) {
    pid_t server = 0;
    const int port = serve({"--no-auth", "--listen", "127.0.0.1:0", "--quiet"}, server);
    ASSERT_GT(port, 0);
    http::RpcClient client(clientFor(port, ""));
    EXPECT_EQ(client.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

struct StartRefusal {
    const char* name;
    std::vector<std::string> args;  // after --db and --secret-key-file
    int exitCode;
};

class ServerStartRefusal : public ServerProcess,
                           public ::testing::WithParamInterface<StartRefusal> {};

TEST_P(ServerStartRefusal, RefusesToStart) {
    std::vector<std::string> args = {"--db", db_, "--secret-key-file", key_};
    for (auto a : GetParam().args) {
        if (a == "TOKENS") a = tokens_;
        args.push_back(a);
    }
    if (std::string(GetParam().name) == "ReadableTokenFile")
        std::filesystem::permissions(tokens_, std::filesystem::perms::group_read,
                                     std::filesystem::perm_options::add);
    if (std::string(GetParam().name) == "ShortToken") std::ofstream(tokens_) << "curto\n";
    EXPECT_EQ(waitExit(spawn(args)), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerStartRefusal,
    ::testing::Values(
        StartRefusal{"NoTokenFile", {"--listen", "127.0.0.1:0"}, 2},
        // A configuration that cannot work exits 78 (EX_CONFIG), which the
        // service manager does not restart on; so do wrong command lines (2).
        StartRefusal{"ReadableTokenFile", {"--token-file", "TOKENS", "--listen", "127.0.0.1:0"}, 78},
        StartRefusal{"MissingTokenFile", {"--token-file", "/nonexistent/tokens"}, 78},
        StartRefusal{"ShortToken", {"--token-file", "TOKENS", "--listen", "127.0.0.1:0"}, 78},
        StartRefusal{"UnknownStoreAddress", {"--db", "mysql://x/y", "--token-file", "TOKENS"}, 78},
        StartRefusal{"UnbracketedIpv6", {"--token-file", "TOKENS", "--listen", "::1:0"}, 2},
        StartRefusal{"MetricsOffLoopbackWithoutToken",
                     {"--token-file", "TOKENS", "--listen", "127.0.0.1:0", "--metrics-listen",
                      "0.0.0.0:0"},
                     2},
        StartRefusal{"NoAuthOffLoopback", {"--no-auth", "--listen", "0.0.0.0:0"}, 2},
        StartRefusal{"NoAuthWithTokens", {"--no-auth", "--token-file", "TOKENS"}, 2},
        StartRefusal{"OffLoopbackWithoutTls", {"--token-file", "TOKENS", "--listen", "0.0.0.0:0"}, 2},
        StartRefusal{"CertificateWithoutKey",
                     {"--token-file", "TOKENS", "--tls-cert", "c.pem", "--listen", "127.0.0.1:0"},
                     2},
        StartRefusal{"UnreadableCertificate",
                     {"--token-file", "TOKENS", "--tls-cert", "/nonexistent/c.pem", "--tls-key",
                      "/nonexistent/k.pem", "--listen", "127.0.0.1:0"},
                     78}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerProcess, ListensOnIpv6LoopbackInBrackets) {
    pid_t server = 0;
    std::string line;
    const int port =
        serve({"--token-file", tokens_, "--listen", "[::1]:0", "--quiet"}, server, &line);
    ASSERT_GT(port, 0) << line;
    EXPECT_NE(line.find("[::1]:"), std::string::npos) << line;
    http::RpcClientOptions o = clientFor(port, kToken);
    o.host = "::1";
    http::RpcClient client(o);
    EXPECT_EQ(client.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

// Tokens are given and taken back by editing the file: no restart, and
// SIGHUP (the usual "read your configuration again") never stops the server.
TEST_F(ServerProcess, TokenFileChangesApplyWhileServing) {
    pid_t server = 0;
    const int port = serve({"--token-file", tokens_, "--listen", "127.0.0.1:0", "--quiet"}, server);
    ASSERT_GT(port, 0);
    constexpr const char* kNew = "um-token-novo-da-mesa-dois-0123456789";
    auto accepted = [&](const char* token) {
        http::RpcClient client(clientFor(port, token));
        try {
            client.call("GetPrecoBase", {data::Value("T")});
            return true;
        } catch (const http::TransportError&) {
            return false;
        }
    };
    auto becomes = [&](const char* token, bool wanted) {
        for (int i = 0; i < 100; ++i) {
            if (accepted(token) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    EXPECT_FALSE(accepted(kNew));
    std::ofstream(tokens_, std::ios::app) << kNew << " mesa-2 # entregue hoje\n";
    EXPECT_TRUE(becomes(kNew, true));
    EXPECT_TRUE(accepted(kToken));
    // Taken back: the file rewritten without the first token, then SIGHUP.
    std::ofstream(tokens_, std::ios::trunc) << kNew << " mesa-2\n";
    ::kill(server, SIGHUP);
    EXPECT_TRUE(becomes(kToken, false));
    EXPECT_TRUE(accepted(kNew));
    // A broken file keeps the tokens that were accepted.
    std::ofstream(tokens_, std::ios::trunc) << "curto\n";
    ::kill(server, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(accepted(kNew));
    EXPECT_EQ(::waitpid(server, nullptr, WNOHANG), 0) << "SIGHUP stopped the server";
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

// A server still running would keep sealing with the old key.
TEST_F(ServerProcess, KeyRotationIsRefusedWhileAServerHoldsTheStore) {
    pid_t server = 0;
    ASSERT_GT(serve({"--token-file", tokens_, "--listen", "127.0.0.1:0", "--quiet"}, server), 0);
    const std::string next = (dir_ / "next.key").string();
    EXPECT_EQ(waitExit(spawn({"--db", db_, "--secret-key-file", key_, "--rotate-key", next})), 78);
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
    EXPECT_EQ(waitExit(spawn({"--db", db_, "--secret-key-file", key_, "--rotate-key", next})), 0);
}

TEST_F(ServerProcess, MetricsWithATokenFileAskForIt) {
    const std::string metricsTokens = (dir_ / "metrics-tokens").string();
    std::ofstream(metricsTokens) << "um-token-do-monitoramento-0123456789 prometheus\n";
    std::filesystem::permissions(metricsTokens, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    pid_t server = 0;
    int err = -1;
    std::vector<std::string> args = {"--db", db_, "--secret-key-file", key_, "--token-file", tokens_,
                                     "--listen", "127.0.0.1:0", "--quiet", "--metrics-listen",
                                     "0.0.0.0:0", "--metrics-token-file", metricsTokens};
    server = spawn(args, &err);
    std::string text;
    pollfd readable{err, POLLIN, 0};
    while (std::count(text.begin(), text.end(), '\n') < 2 && ::poll(&readable, 1, 10000) == 1) {
        char buffer[256];
        const ssize_t n = ::read(err, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(err);
    const auto at = text.find("métricas em ");
    ASSERT_NE(at, std::string::npos) << text;
    const int port = std::atoi(text.c_str() + text.find(':', at + 12) + 1);
    httplib::Client scrape("127.0.0.1", port);
    auto refused = scrape.Get("/metrics");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    auto served =
        scrape.Get("/metrics", {{"Authorization", "Bearer um-token-do-monitoramento-0123456789"}});
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_NE(served->body.find("pedweb_http_unauthorized_total 1\n"), std::string::npos);
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

TEST_F(ServerProcess, OffLoopbackWithoutTlsNeedsTheInsecureOption) {
    pid_t server = 0;
    const int port = serve({"--token-file", tokens_, "--listen", "0.0.0.0:0", "--insecure-network",
                            "--quiet"},
                           server);
    ASSERT_GT(port, 0);
    http::RpcClient client(clientFor(port, kToken));
    EXPECT_EQ(client.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

TEST_F(ServerProcess, ServesOverTls) {
    const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "cert.key").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                             key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    pid_t server = 0;
    const int port = serve({"--token-file", tokens_, "--tls-cert", cert, "--tls-key", key,
                            "--listen", "127.0.0.1:0", "--quiet"},
                           server);
    ASSERT_GT(port, 0);
    httplib::SSLClient tls("127.0.0.1", port);
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    const httplib::Headers headers = {{"Authorization", std::string("Bearer ") + kToken},
                                      {"X-Server-Name", std::string(protocol::kServerName)},
                                      {"X-Server-GUID", std::string(protocol::kServerGuid)}};
    auto reply = tls.Post("/rpc", headers,
                          R"({"jsonrpc":"2.0","id":1,"method":"GetPreco","params":["T"]})",
                          "application/json");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("\"packet\""), std::string::npos);
    // Plain HTTP on the TLS port is not served.
    RawConnection plain(port);
    plain.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(countResponses(plain.readAll(std::chrono::milliseconds(3000))), 0u);
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
}

}  // namespace
}  // namespace pedweb::server::testing
