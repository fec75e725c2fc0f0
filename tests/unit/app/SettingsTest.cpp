// The application server's address as the settings take it: HOST:PORT is
// plain HTTP as it always was, https:// turns TLS on, and what cannot be
// an application server's address is refused with a message.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Settings.h"

namespace pedweb::hostapp {
namespace {

struct AddressCase {
    const char* name;
    const char* text;
    const char* host;  // nullptr: refused
    int port;
    bool tls;
};

class AppServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AppServerAddressTest, IsTakenOrRefused) {
    const AddressCase c = GetParam();
    Settings s;
    if (!c.host) {
        try {
            setAppServer(s, c.text);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("ervidor de aplicação"), std::string::npos) << e.what();
        }
        return;
    }
    setAppServer(s, c.text);
    EXPECT_EQ(s.appServerHost.value_or(""), c.host);
    EXPECT_EQ(s.appServerPort, c.port);
    EXPECT_EQ(s.appServerTls, c.tls);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AppServerAddressTest,
    ::testing::Values(AddressCase{"HostAndPort", "10.0.0.5:8450", "10.0.0.5", 8450, false},
                      AddressCase{"BracketedIpv6", "[::1]:8450", "::1", 8450, false},
                      AddressCase{"Https", "https://Servidor.Exemplo:8443", "servidor.exemplo", 8443, true},
                      AddressCase{"HttpsDefaultPort", "https://servidor.exemplo", "servidor.exemplo", 443, true},
                      AddressCase{"HttpsIpv6", "https://[::1]:8443/", "::1", 8443, true},
                      AddressCase{"PlainHttpSpelledOut", "http://127.0.0.1:8450", "127.0.0.1", 8450, false},
                      AddressCase{"NoPort", "servidor.exemplo", nullptr, 0, false},
                      AddressCase{"PortZero", "https://servidor.exemplo:0", nullptr, 0, false},
                      AddressCase{"OtherScheme", "ftp://servidor.exemplo:21", nullptr, 0, false},
                      AddressCase{"Path", "https://servidor.exemplo:8443/rpc", nullptr, 0, false},
                      AddressCase{"Credentials", "https://ana:senha@servidor.exemplo", nullptr, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppServerAuthorities, NeedTls) {
    EXPECT_THROW(parseSettings({"--config", "/dev/null", "--app-server", "10.0.0.5:8450", "--app-server-ca-file", "/tmp/ca.pem"}, "/tmp"),
                 std::runtime_error);
    const Settings s =
        parseSettings({"--config", "/dev/null", "--app-server", "https://10.0.0.5:8450", "--app-server-ca-file", "/tmp/ca.pem"}, "/tmp");
    EXPECT_TRUE(s.appServerTls);
    EXPECT_EQ(s.appServerCaFile.value_or(""), "/tmp/ca.pem");
}

}  // namespace
}  // namespace pedweb::hostapp
