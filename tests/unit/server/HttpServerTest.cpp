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

#include "StoreFixture.h"
#include "platform/adapters/http/RpcClient.h"
#include "platform/adapters/http/RpcErrors.h"
#include "server/EmbeddedServer.h"
#include "server/HttpServer.h"
#include "server/ServerObject.h"

extern char** environ;

namespace pedweb::server::testing {
namespace {

http::RpcClientOptions clientFor(int port, bool named = true) {
    http::RpcClientOptions o;
    o.port = port;
    if (named) {
        o.serverName = std::string(kServerName);
        o.serverGuid = std::string(kServerGuid);
    }
    return o;
}

// Sends raw bytes and returns the status line of the answer ("" on timeout).
std::string statusLine(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[512];
        for (int i = 0; i < 16 && answer.find("\r\n") == std::string::npos; ++i) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = tempPath(".db");
        removeDatabase(path_);
        EmbeddedServerOptions o;
        o.database = path_;
        o.key = SecretBox::Key{};
        o.threads = 2;
        o.maxBodyBytes = 4096;
        server_ = std::make_unique<EmbeddedServer>(o);
    }
    void TearDown() override {
        server_.reset();
        removeDatabase(path_);
    }
    int port() const { return server_->port(); }

    std::filesystem::path path_;
    std::unique_ptr<EmbeddedServer> server_;
};

TEST_F(HttpTest, ReadsTravelAsPackets) {
    http::RpcClient client(clientFor(port()));
    const auto result = client.call("GetPedidoWeb", {data::Value("T")});
    ASSERT_TRUE(result.packet);
    EXPECT_EQ(result.packet->rows.size(), 2u);
    EXPECT_EQ(
        client.call("GetCliePedWeb", {data::Value("0001"), data::Value("T")}).packet->rows.size(),
        30u);
}

TEST_F(HttpTest, ErrorsTravelWithTheirCodeAndMessage) {
    http::RpcClient client(clientFor(port()));
    try {
        client.call("GetNada", {});
        FAIL() << "answered";
    } catch (const http::RpcError& e) {
        EXPECT_EQ(e.code(), http::rpc::kMethodNotFound);
        EXPECT_STREQ(e.what(), "O método GetNada não existe no servidor de aplicação.");
    }
}

TEST_F(HttpTest, RequestNamingNoServerObjectIsRefused) {
    http::RpcClient client(clientFor(port(), false));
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

TEST(ServerProcess, ServesOverLoopbackAndStopsOnSignal) {
    const auto dir = tempPath(".dir");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const pedweb::testing::ScratchDatabase store(dir / "store.db");
    const std::string db = store.url();
    const std::string key = (dir / "key").string();
    auto spawn = [&](std::vector<std::string> args, posix_spawn_file_actions_t* actions) {
        args.insert(args.begin(), PEDWEB_SERVER_BIN);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, PEDWEB_SERVER_BIN, actions, nullptr, argv.data(), environ), 0);
        return pid;
    };
    auto waitExit = [](pid_t pid) {
        int status = -1;
        for (int i = 0; i < 1000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(
        waitExit(spawn({"--db", db, "--secret-key-file", key, "--init", "--seed-demo"}, nullptr)),
        0);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const pid_t server = spawn(
        {"--db", db, "--secret-key-file", key, "--listen", "127.0.0.1:0", "--quiet"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // Never left running when the test fails half way.
    const std::unique_ptr<void, std::function<void(void*)>> stopAtEnd(
        reinterpret_cast<void*>(1), [server](void*) {
            if (::kill(server, 0) == 0) ::kill(server, SIGKILL);
        });

    // The server reports its port on its first line.
    std::string line;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1) {
        char buffer[256];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    const auto colon = line.rfind(':');
    ASSERT_NE(colon, std::string::npos) << line;
    const int port = std::stoi(line.substr(colon + 1));

    http::RpcClient client(clientFor(port));
    EXPECT_EQ(client.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
    client.close();
    ::kill(server, SIGTERM);
    EXPECT_EQ(waitExit(server), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pedweb::server::testing
