// A call's deadline as the settings give it, and what the desk is told when
// a change it sent was never answered.
#include <gtest/gtest.h>

#include <stdexcept>

#include "../http/SilentPeer.h"
#include "adapters/http/RpcClient.h"
#include "app/HttpTransport.h"
#include "app/Settings.h"

namespace pedweb::hostapp {
namespace {

TEST(CallDeadline, TakesWholeSecondsUpTo120) {
    const struct {
        const char* text;
        int seconds;  // 0: refused
    } cases[] = {{"45", 45}, {"1", 1}, {"120", 120}, {"0", 0}, {"121", 0}, {"10s", 0}, {"", 0}};
    for (const auto& c : cases) {
        const std::vector<std::string> args{"--config", "/dev/null", "--app-server-timeout", c.text};
        if (c.seconds == 0) {
            EXPECT_THROW(parseSettings(args, "/tmp"), std::runtime_error) << c.text;
        } else {
            EXPECT_EQ(parseSettings(args, "/tmp").appServerTimeout.value_or(0), c.seconds) << c.text;
        }
    }
    EXPECT_FALSE(parseSettings({"--config", "/dev/null"}, "/tmp").appServerTimeout);
}

// A change whose answer never came, or came cut, may be in the store or
// not; a read is only said to have failed, and neither says the other.
TEST(CallDeadline, AnUnansweredChangeMayHaveBeenApplied) {
    using Behaviour = testing::SilentPeer::Behaviour;
    const struct {
        Behaviour behaviour;
        const char* silence;
    } peers[] = {{Behaviour::DiesMidCall, "não respondeu"},
                 {Behaviour::CutsReply, "foi interrompida antes do fim"}};
    for (const auto& p : peers) {
        for (const bool change : {true, false}) {
            testing::SilentPeer peer(p.behaviour);
            AppServerLink link;
            link.timeout = std::chrono::seconds(2);
            auto transport = openHttpTransport({"127.0.0.1", peer.port(), "S", "{G}"}, link);
            std::vector<host::RemoteArg> args;
            if (change) args.emplace_back(data::Delta{});
            else args.emplace_back(data::Value(std::string("T")));
            try {
                transport->call(change ? "SetWeb" : "GetWeb", args);
                ADD_FAILURE() << "answered";
            } catch (const host::UnansweredCall& e) {
                const std::string text = e.what();
                EXPECT_NE(text.find(p.silence), std::string::npos) << text;
                EXPECT_EQ(e.change(), change) << text;
                EXPECT_EQ(text.find("pode ou não ter sido gravada") != std::string::npos, change)
                    << text;
                EXPECT_EQ(text.find("leitura"), std::string::npos) << text;
                EXPECT_EQ(text.find(e.silence()), 0u) << text;
            }
        }
    }
}

}  // namespace
}  // namespace pedweb::hostapp
