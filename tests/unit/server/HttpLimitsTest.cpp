// What hostile or broken clients send: smuggled requests, floods of header
// bytes, trickling and idle connections, and a stop while they hang on.

#include <chrono>
#include <future>
#include <sstream>
#include <thread>

#include "RawHttp.h"
#include "StoreFixture.h"
#include "server/WrongTokenPause.h"
#include "adapters/http/RpcClient.h"
#include "protocol/RemoteObject.h"

namespace pedweb::server::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kToken = "token-dos-testes-de-limites";

// An application server over a scratch store, serving on its own thread.
class ServedStore {
  public:
    explicit ServedStore(HttpOptions http, std::ostream* log = nullptr) : path_(tempPath(".db")) {
        removeDatabase(path_);
        AppServerConfig config;
        config.databaseUrl = "sqlite:" + path_.string();
        config.log = log;
        http.host = "127.0.0.1";
        http.port = 0;
        if (!http.tokens)
            http.tokens =
                std::make_shared<AcceptedTokens>(TokenSet(std::vector<std::string>{kToken}));
        config.http = std::move(http);
        config.connections = config.http.threads;
        config.seedDemoData = true;
        server_ = std::make_unique<AppServer>(std::move(config), testSecrets());
        done_ = std::async(std::launch::async, [this] { server_->run(); });
    }
    ~ServedStore() {
        server_->stop();
        done_.wait();
        server_.reset();
        removeDatabase(path_);
    }
    int port() const { return server_->port(); }
    AppServer& server() { return *server_; }
    // Waits at most `bound` for run() to return after stop().
    bool stopsWithin(std::chrono::seconds bound) {
        server_->stop();
        return done_.wait_for(bound) == std::future_status::ready;
    }

  private:
    std::filesystem::path path_;
    std::unique_ptr<AppServer> server_;
    std::future<void> done_;
};

http::RpcClientOptions client(int port) {
    http::RpcClientOptions o;
    o.port = port;
    o.serverName = std::string(protocol::kServerName);
    o.serverGuid = std::string(protocol::kServerGuid);
    o.token = kToken;
    o.connectTimeout = 5s;
    o.readTimeout = 10s;
    return o;
}

std::string rpcRequest(const std::string& extraHeaders, const std::string& body) {
    return "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
           "Authorization: Bearer " + std::string(kToken) + "\r\nX-Server-Name: " +
           std::string(protocol::kServerName) + "\r\nX-Server-GUID: " + std::string(protocol::kServerGuid) + "\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";

HttpOptions small() {
    HttpOptions o;
    o.threads = 2;
    o.maxBodyBytes = 4096;
    return o;
}

// A request refused from its header must take its connection with it: what
// follows on the wire is never read as a request of its own.
struct SmugglingCase {
    const char* name;
    std::string bytes;
    const char* status;
};

class HttpSmugglingTest : public ::testing::TestWithParam<SmugglingCase> {};

TEST_P(HttpSmugglingTest, RefusalClosesTheConnection) {
    ServedStore served(small());
    RawConnection c(served.port());
    c.send(GetParam().bytes);
    const std::string answer = c.readAll();
    EXPECT_EQ(statusOf(answer), GetParam().status);
    EXPECT_EQ(countResponses(answer), 1u) << answer;
    EXPECT_TRUE(c.closed());
}

const std::string kInner = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpSmugglingTest,
    ::testing::Values(
        SmugglingCase{"Oversized",
                      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Content-Length: 5000\r\n\r\n" + kInner,
                      "HTTP/1.1 413 Payload Too Large"},
        SmugglingCase{"Chunked",
                      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n" + std::to_string(kInner.size()) +
                          "\r\n" + kInner + "\r\n0\r\n\r\n",
                      "HTTP/1.1 411 Length Required"},
        SmugglingCase{"TwoLengths",
                      rpcRequest("Content-Length: 0\r\n", kInner),
                      "HTTP/1.1 400 Bad Request"},
        SmugglingCase{"TwoEqualLengths",
                      rpcRequest("Content-Length: " + std::to_string(kInner.size()) + "\r\n",
                                 kInner),
                      "HTTP/1.1 400 Bad Request"},
        SmugglingCase{"LengthAndChunked",
                      rpcRequest("Transfer-Encoding: chunked\r\n", kInner),
                      "HTTP/1.1 400 Bad Request"},
        SmugglingCase{"Unauthorized",
                      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + std::to_string(kInner.size()) + "\r\n\r\n" + kInner,
                      "HTTP/1.1 401 Unauthorized"},
        // Which of two credentials or two hosts counts is read differently
        // by different proxies; HTTP/1.1 always names its host.
        SmugglingCase{"TwoAuthorizations",
                      rpcRequest("Authorization: Bearer outro-token-qualquer-0000\r\n", kInner),
                      "HTTP/1.1 400 Bad Request"},
        SmugglingCase{"TwoHosts", rpcRequest("Host: y\r\n", kInner), "HTTP/1.1 400 Bad Request"},
        SmugglingCase{"NoHost", "GET /health HTTP/1.1\r\n\r\n" + kInner,
                      "HTTP/1.1 400 Bad Request"},
        SmugglingCase{"NotJson",
                      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                      "Content-Length: " + std::to_string(kInner.size()) + "\r\n\r\n" + kInner,
                      "HTTP/1.1 415 Unsupported Media Type"}),
    [](const auto& info) { return std::string(info.param.name); });

// HTTP/1.0 has no Host to require: a balancer's health check sends none.
TEST(HttpLimits, Http10HealthCheckWithoutHostIsServed) {
    ServedStore served(small());
    RawConnection c(served.port());
    c.send("GET /health HTTP/1.0\r\n\r\n");
    EXPECT_EQ(statusOf(c.readAll()), "HTTP/1.0 200 OK");
}

// What a request's line may carry after "?" never reaches the log: a
// client may put a credential there.
TEST(HttpLimits, QueryStringsAreNotLogged) {
    std::ostringstream log;
    {
        ServedStore served(small(), &log);
        RawConnection c(served.port());
        c.send("POST /rpc?access_token=segredo-na-url-123 HTTP/1.1\r\nHost: x\r\n"
               "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        EXPECT_EQ(statusOf(c.readAll()), "HTTP/1.1 401 Unauthorized");
    }
    EXPECT_EQ(log.str().find("segredo-na-url"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("POST /rpc"), std::string::npos) << log.str();
}

// A named token's calls are logged and counted by its name, never by its
// value; refusals are counted.
TEST(HttpLimits, CallersAreLoggedAndCountedByTheirTokensName) {
    std::ostringstream log;
    HttpOptions o = small();
    o.tokens = std::make_shared<AcceptedTokens>(
        TokenSet(std::vector<NamedToken>{{"token-da-mesa-um-0123456789", "mesa-1"}}));
    std::string metrics;
    {
        ServedStore served(o, &log);
        http::RpcClientOptions caller = client(served.port());
        caller.token = "token-da-mesa-um-0123456789";
        http::RpcClient rpc(caller);
        rpc.call("GetPreco", {data::Value("T")});
        RawConnection stranger(served.port());
        stranger.send(rpcRequest("", "{}"));  // kToken: not one of these
        EXPECT_EQ(statusOf(stranger.readAll()), "HTTP/1.1 401 Unauthorized");
        metrics = served.server().metrics().render();
    }
    EXPECT_NE(log.str().find("token=mesa-1"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("token-da-mesa"), std::string::npos) << log.str();
    EXPECT_NE(metrics.find("pedweb_token_requests_total{token=\"mesa-1\"} 1\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("pedweb_http_unauthorized_total 1\n"), std::string::npos) << metrics;
}

// Replacing the accepted tokens takes effect on the next request, even on
// a connection kept open from before.
TEST(HttpLimits, ReplacedTokensApplyToTheNextRequest) {
    HttpOptions o = small();
    auto tokens = std::make_shared<AcceptedTokens>(TokenSet(std::vector<std::string>{kToken}));
    o.tokens = tokens;
    ServedStore served(o);
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"GetPrecoBase","params":["T"]})";
    RawConnection kept(served.port());
    kept.send(rpcRequest("", call));
    EXPECT_EQ(statusOf(kept.readResponse()), "HTTP/1.1 200 OK");
    tokens->replace(TokenSet(std::vector<std::string>{"o-token-novo-0123456789"}));
    kept.send(rpcRequest("", call));
    EXPECT_EQ(statusOf(kept.readResponse()), "HTTP/1.1 401 Unauthorized");
}

// A client that keeps guessing is answered ever more slowly, but still
// answered; the right token from the same address is never held back.
TEST(HttpLimits, WrongTokensAreStillRefusedAndTheRightOneStillServed) {
    ServedStore served(small());
    for (int i = 0; i < static_cast<int>(WrongTokenPause::kFree) + 2; ++i) {
        RawConnection guess(served.port());
        guess.send("POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   "Authorization: Bearer palpite-" + std::to_string(i) +
                   "-0123456789\r\nContent-Length: 2\r\n\r\n{}");
        EXPECT_EQ(statusOf(guess.readAll(10s)), "HTTP/1.1 401 Unauthorized");
    }
    http::RpcClient rpc(client(served.port()));
    EXPECT_EQ(rpc.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
}

TEST(HttpLimits, PipelinedRequestsAreEachAnsweredOnce) {
    ServedStore served(small());
    RawConnection c(served.port());
    const std::string call = rpcRequest("", R"({"jsonrpc":"2.0","id":7,"method":"GetPrecoBase","params":["T"]})");
    c.send(call + kHealth + "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string answer = c.readAll();
    EXPECT_EQ(countResponses(answer), 3u) << answer;
    EXPECT_NE(answer.find("\"id\":7"), std::string::npos);
}

// Header bytes are bounded whatever the client sends: one endless line, or
// very many small headers.
struct FloodCase {
    const char* name;
    std::string bytes;
};

class HttpHeaderFloodTest : public ::testing::TestWithParam<FloodCase> {};

TEST_P(HttpHeaderFloodTest, IsRefusedWith431) {
    ServedStore served(small());
    RawConnection c(served.port());
    c.send(GetParam().bytes);
    const std::string answer = c.readAll();
    EXPECT_EQ(statusOf(answer), "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_TRUE(c.closed());
    RawConnection next(served.port());
    next.send(kHealth);
    EXPECT_EQ(statusOf(next.readResponse()), "HTTP/1.1 200 OK");
}

std::string manyHeaders(int count) {
    std::string out = "GET /health HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < count; ++i) out += "X-" + std::to_string(i) + ": y\r\n";
    return out + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpHeaderFloodTest,
    ::testing::Values(FloodCase{"EndlessRequestLine", "GET /" + std::string(100'000, 'a')},
                      FloodCase{"EndlessHeader",
                                "GET /health HTTP/1.1\r\nX-A: " + std::string(100'000, 'a')},
                      FloodCase{"ManySmallHeaders", manyHeaders(101)},
                      FloodCase{"HeaderBytes", manyHeaders(5000)}),
    [](const auto& info) { return std::string(info.param.name); });

// Idle and trickling connections cost a slot each, never a worker: with
// more of them than workers, calls and /health are still answered.
TEST(HttpLimits, IdleAndTricklingConnectionsDoNotStarveCalls) {
    ServedStore served(small());
    std::vector<std::unique_ptr<RawConnection>> hanging;
    for (int i = 0; i < 16; ++i) {
        auto slow = std::make_unique<RawConnection>(served.port());
        slow->send("POST /rpc HTTP/1.1\r\nHost: x\r\nContent-");  // and never more
        hanging.push_back(std::move(slow));
        auto idle = std::make_unique<RawConnection>(served.port());
        idle->send(kHealth);  // answered, then kept alive and silent
        EXPECT_EQ(statusOf(idle->readResponse()), "HTTP/1.1 200 OK");
        hanging.push_back(std::move(idle));
        auto body = std::make_unique<RawConnection>(served.port());
        body->send(rpcRequest("", std::string(100, ' ')).substr(0, 300));  // body half sent
        hanging.push_back(std::move(body));
    }
    http::RpcClient rpc(client(served.port()));
    EXPECT_EQ(rpc.call("GetPreco", {data::Value("T")}).packet->rows.size(), 2u);
    RawConnection health(served.port());
    health.send(kHealth);
    EXPECT_EQ(statusOf(health.readResponse()), "HTTP/1.1 200 OK");
}

// More callers at once than call slots: the calls wait in line for a slot
// and every one is answered, each with its own reply.
TEST(HttpLimits, CallsBeyondTheSlotsWaitInLineAndAreEachAnswered) {
    HttpOptions one = small();
    one.threads = 1;
    ServedStore served(one);
    std::vector<std::future<int>> callers;
    for (int c = 0; c < 8; ++c)
        callers.push_back(std::async(std::launch::async, [&] {
            http::RpcClient rpc(client(served.port()));
            int answered = 0;
            for (int n = 0; n < 25; ++n) {
                const bool prices = n % 2 == 0;
                const auto result = prices ? rpc.call("GetPreco", {data::Value("T")})
                                           : rpc.call("GetMod", {data::Value("T")});
                if (prices ? result.packet->rows.size() == 2u : result.packet.has_value())
                    ++answered;
            }
            return answered;
        }));
    for (auto& c : callers) EXPECT_EQ(c.get(), 25);
}

TEST(HttpLimits, SlowHeadersAndIdleConnectionsAreClosedAtTheirDeadline) {
    HttpOptions o = small();
    o.headerTimeoutSeconds = 1;
    o.keepAliveTimeoutSeconds = 1;
    ServedStore served(o);
    RawConnection trickle(served.port()), idle(served.port());
    idle.send(kHealth);
    EXPECT_EQ(statusOf(idle.readResponse()), "HTTP/1.1 200 OK");
    // One byte at a time, each well within any per-read timeout.
    for (char ch : std::string("GET /health HTTP/1.1\r\nHo")) {
        if (!trickle.send(std::string(1, ch))) break;
        std::this_thread::sleep_for(100ms);
    }
    trickle.readAll(10s);
    EXPECT_TRUE(trickle.closed());
    idle.readAll(10s);
    EXPECT_TRUE(idle.closed());
}

TEST(HttpLimits, ConnectionsPerClientAreCappedInRequests) {
    HttpOptions o = small();
    o.maxRequestsPerConnection = 3;
    ServedStore served(o);
    RawConnection c(served.port());
    c.send(kHealth + kHealth + kHealth + kHealth);
    const std::string answer = c.readAll();
    EXPECT_EQ(countResponses(answer), 3u);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(c.closed());
}

TEST(HttpLimits, ConnectionsBeyondTheLimitGetAClearRefusal) {
    HttpOptions o = small();
    o.maxConnections = 4;
    ServedStore served(o);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(served.port()));
        held.back()->send(kHealth);
        EXPECT_EQ(statusOf(held.back()->readResponse()), "HTTP/1.1 200 OK");
    }
    RawConnection extra(served.port());
    EXPECT_EQ(statusOf(extra.readAll()), "HTTP/1.1 503 Service Unavailable");
    held.clear();
    // Slots come back as connections go.
    for (int attempt = 0; attempt < 50; ++attempt) {
        RawConnection again(served.port());
        again.send(kHealth);
        if (statusOf(again.readResponse()) == "HTTP/1.1 200 OK") return;
        std::this_thread::sleep_for(50ms);
    }
    FAIL() << "no slot came back";
}

// One address cannot take every slot: past its share it is refused while
// another client is still served.
TEST(HttpLimits, OneAddressGetsOnlyItsShareOfTheConnections) {
    HttpOptions o = small();
    o.maxConnections = 16;
    o.maxConnectionsPerPeer = 3;
    ServedStore served(o);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(served.port()));
        held.back()->send(kHealth);
        EXPECT_EQ(statusOf(held.back()->readResponse()), "HTTP/1.1 200 OK");
    }
    RawConnection greedy(served.port());
    EXPECT_EQ(statusOf(greedy.readAll()), "HTTP/1.1 503 Service Unavailable");
    RawConnection other(served.port(), "127.0.0.2");
    other.send(kHealth);
    EXPECT_EQ(statusOf(other.readResponse()), "HTTP/1.1 200 OK");
}

TEST(HttpLimits, StopEndsIdleAndTricklingConnectionsAtOnce) {
    ServedStore served(small());
    std::vector<std::unique_ptr<RawConnection>> hanging;
    for (int i = 0; i < 8; ++i) {
        hanging.push_back(std::make_unique<RawConnection>(served.port()));
        hanging.back()->send("GET /health HTTP/1.1\r\nHo");
        hanging.push_back(std::make_unique<RawConnection>(served.port()));
        hanging.back()->send(kHealth);
        hanging.back()->readResponse();
    }
    // The default grace is 10 s; idle connections must not wait for it.
    EXPECT_TRUE(served.stopsWithin(5s));
    for (auto& c : hanging) {
        c->readAll(1s);
        EXPECT_TRUE(c->closed());
    }
}

}  // namespace
}  // namespace pedweb::server::testing
