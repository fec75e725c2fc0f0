#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pedweb::http
