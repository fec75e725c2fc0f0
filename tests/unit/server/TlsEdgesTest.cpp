// The TLS port under pressure and its choice of ciphers: handshakes that
// never finish are ended at their deadline, connections past the limit are
// refused in TLS (never in plain text), and TLS 1.2 offers forward-secret
// authenticated encryption only.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <future>
#include <memory>

#include "RawHttp.h"
#include "StoreFixture.h"
#include "TestCertificates.h"

namespace pedweb::server::testing {
namespace {

using namespace std::chrono_literals;

class TlsServedStore {
  public:
    explicit TlsServedStore(HttpOptions http) : path_(tempPath(".db")) {
        removeDatabase(path_);
        const auto& certs = pedweb::testing::TestCertificates::shared();
        AppServerConfig config;
        config.databaseUrl = "sqlite:" + path_.string();
        http.host = "127.0.0.1";
        http.port = 0;
        http.threads = 2;
        http.tlsCertFile = certs.certFile.string();
        http.tlsKeyFile = certs.keyFile.string();
        config.http = std::move(http);
        config.connections = 2;
        server_ = std::make_unique<AppServer>(std::move(config), testSecrets());
        done_ = std::async(std::launch::async, [this] { server_->run(); });
    }
    ~TlsServedStore() {
        server_->stop();
        done_.wait();
        server_.reset();
        removeDatabase(path_);
    }
    int port() const { return server_->port(); }

  private:
    std::filesystem::path path_;
    std::unique_ptr<AppServer> server_;
    std::future<void> done_;
};

// A TLS 1.2 client offering only `ciphers`; true when the handshake ends well.
bool handshakes(int port, const char* ciphers, int maxVersion = TLS1_2_VERSION) {
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                              SSL_CTX_free);
    SSL_CTX_set_max_proto_version(context.get(), maxVersion);
    if (ciphers && SSL_CTX_set_cipher_list(context.get(), ciphers) != 1) return false;
    RawConnection tcp(port);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), SSL_free);
    SSL_set_fd(ssl.get(), tcp.fd());
    const bool ok = SSL_connect(ssl.get()) == 1;
    ERR_clear_error();
    return ok;
}

struct CipherCase {
    const char* name;
    const char* ciphers;
    bool accepted;
};

class TlsCiphers : public ::testing::TestWithParam<CipherCase> {};

TEST_P(TlsCiphers, Tls12OffersForwardSecretAeadOnly) {
    TlsServedStore served({});
    EXPECT_EQ(handshakes(served.port(), GetParam().ciphers), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsCiphers,
    ::testing::Values(CipherCase{"AesGcm", "ECDHE-ECDSA-AES128-GCM-SHA256", true},
                      CipherCase{"ChaCha", "ECDHE-ECDSA-CHACHA20-POLY1305", true},
                      CipherCase{"CbcWithSha256", "ECDHE-ECDSA-AES128-SHA256", false},
                      CipherCase{"CbcWithSha1", "ECDHE-ECDSA-AES256-SHA", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TlsEdges, Tls13IsServed) {
    TlsServedStore served({});
    EXPECT_TRUE(handshakes(served.port(), nullptr, TLS1_3_VERSION));
}

// A connection refused for want of room on a TLS port is told so in TLS (an
// alert record) or just closed: never an answer in plain text, which a TLS
// client reads as garbage ("wrong version number").
struct RefusalCase {
    const char* name;
    std::size_t maxConnections, maxHandshakes;
};

class TlsRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TlsRefusal, IsATlsAlertOrAClose) {
    HttpOptions o;
    o.maxConnections = GetParam().maxConnections;
    o.maxHandshakes = GetParam().maxHandshakes;
    o.handshakeTimeoutSeconds = 60;  // only a refusal closes one here
    TlsServedStore served(o);
    // Half-open: connected, the handshake never begun by the client. One
    // more than there is room for, whichever is accepted last.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConnection>(served.port()));
    int refused = 0;
    for (auto& c : held) {
        const std::string answer = c->readAll(1500ms);
        refused += c->closed();
        EXPECT_EQ(answer.find("HTTP/"), std::string::npos) << answer;
        if (!answer.empty()) {
            EXPECT_EQ(static_cast<unsigned char>(answer[0]), 0x15) << answer;
        }
    }
    EXPECT_EQ(refused, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsRefusal,
                         ::testing::Values(RefusalCase{"ConnectionLimit", 2, 64},
                                           RefusalCase{"HandshakeLimit", 100, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handshake that never comes is ended at its own deadline, well before
// the one for a request's header.
TEST(TlsEdges, HalfOpenHandshakesEndAtTheirDeadline) {
    HttpOptions o;
    o.handshakeTimeoutSeconds = 1;
    o.headerTimeoutSeconds = 60;
    TlsServedStore served(o);
    RawConnection silent(served.port());
    silent.readAll(20s);
    EXPECT_TRUE(silent.closed());
    // And the port still serves.
    EXPECT_TRUE(handshakes(served.port(), nullptr, TLS1_3_VERSION));
}

}  // namespace
}  // namespace pedweb::server::testing
