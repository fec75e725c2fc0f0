#include <gtest/gtest.h>

#include "SilentPeer.h"
#include "adapters/http/RpcClient.h"

namespace pedweb::http {
namespace {

TEST(RpcClient, UnreachableServerIsATransportError) {
    // Port 1 on loopback has no listener on a test machine.
    RpcClient client({"127.0.0.1", 1, "S", "{G}", std::chrono::milliseconds(500),
                      std::chrono::milliseconds(500)});
    try {
        client.call("GetWeb", {data::Value("T")});
        FAIL() << "answered";
    } catch (const TransportError& e) {
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:1"), std::string::npos) << e.what();
    }
}

// A server that goes silent mid-call is named as such, within the call's
// deadline, and not mistaken for a server that speaks TLS.
TEST(RpcClient, AServerSilentMidCallIsToldApartFromATlsMismatch) {
    using testing::SilentPeer;
    const struct {
        const char* name;
        SilentPeer::Behaviour behaviour;
        const char* said;
    } cases[] = {
        {"hung", SilentPeer::Behaviour::Hangs, "não respondeu em 1 s"},
        {"killed", SilentPeer::Behaviour::DiesMidCall,
         "não respondeu: a conexão foi encerrada antes da resposta"},
    };
    for (const auto& c : cases) {
        SilentPeer peer(c.behaviour);
        RpcClient client({"127.0.0.1", peer.port(), "S", "{G}", std::chrono::milliseconds(1000),
                          std::chrono::milliseconds(1000)});
        try {
            client.call("SetWeb", {data::Value("T")});
            ADD_FAILURE() << c.name << ": answered";
        } catch (const NoReplyError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.said), std::string::npos) << c.name << ": " << text;
            EXPECT_EQ(text.find("TLS"), std::string::npos) << c.name << ": " << text;
        }
    }
}

}  // namespace
}  // namespace pedweb::http
