// The host reaching a pedweb-server that serves over TLS: with the
// server's authority trusted its calls go through; an authority it does
// not trust, a certificate made for another name and plain HTTP on the TLS
// port are refused, each with a message that says which.
#include <gtest/gtest.h>

#include "DriverSession.h"
#include "TestCertificates.h"

using namespace pedweb::e2e;
using pedweb::testing::TestCertificates;

namespace {

struct LinkCase {
    const char* name;
    const char* scheme;  // what app_server starts with ("" for HOST:PORT)
    const char* host;
    enum { TestCa, OtherCa, NoCa } ca;
    const char* refusal;  // nullptr: the call succeeds
};

class AppServerTlsTest : public ::testing::TestWithParam<LinkCase> {
protected:
    static void SetUpTestSuite() {
        const auto& certs = TestCertificates::shared();
        server = new TestServer(true, {"--tls-cert", certs.certFile.string(), "--tls-key",
                                       certs.keyFile.string()});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static TestServer* server;
};

TestServer* AppServerTlsTest::server = nullptr;

TEST_P(AppServerTlsTest, FirstReadOfTheScreen) {
    const LinkCase c = GetParam();
    const auto& certs = TestCertificates::shared();
    std::vector<std::string> args = {
        "--app-server", std::string(c.scheme) + c.host + ":" + std::to_string(server->port()),
        "--app-server-token-file", server->tokenFile()};
    if (c.ca != LinkCase::NoCa)
        args.insert(args.end(), {"--app-server-ca-file",
                                 (c.ca == LinkCase::TestCa ? certs.caFile : certs.otherCaFile).string()});
    DriverSession driver(args);
    driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    const json log = driver.log();
    std::vector<json> reads;
    for (const auto& e : entriesOfType(log, "call"))
        if (e.value("method", "") == "GetPedidoWeb") reads.push_back(e);
    ASSERT_EQ(reads.size(), 1u) << log.dump();
    const auto messages = entriesOfType(log, "message");
    if (!c.refusal) {
        EXPECT_TRUE(reads[0]["ok"].get<bool>()) << log.dump();
        EXPECT_TRUE(messages.empty()) << log.dump();
        EXPECT_GT(driver.dataset("cdsPedidoWeb")["count"].get<int>(), 0);
        return;
    }
    EXPECT_FALSE(reads[0]["ok"].get<bool>());
    ASSERT_EQ(messages.size(), 1u) << log.dump();
    const std::string text = messages[0]["text"];
    EXPECT_NE(text.find("Não foi possível comunicar com o servidor de aplicação"), std::string::npos)
        << text;
    EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
    EXPECT_EQ(text.find(server->token()), std::string::npos);
    EXPECT_EQ(driver.dataset("cdsPedidoWeb")["count"].get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, AppServerTlsTest,
    ::testing::Values(
        LinkCase{"TrustedAuthority", "https://", "127.0.0.1", LinkCase::TestCa, nullptr},
        LinkCase{"UnknownAuthority", "https://", "127.0.0.1", LinkCase::OtherCa,
                 "não é de uma autoridade confiável"},
        LinkCase{"SystemAuthoritiesOnly", "https://", "127.0.0.1", LinkCase::NoCa,
                 "não é de uma autoridade confiável"},
        // The certificate names 127.0.0.1 only.
        LinkCase{"OtherName", "https://", "localhost", LinkCase::TestCa, "não é para o nome localhost"},
        LinkCase{"PlainHttpOnTheTlsPort", "", "127.0.0.1", LinkCase::NoCa, "o servidor usa TLS: configure https://"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
