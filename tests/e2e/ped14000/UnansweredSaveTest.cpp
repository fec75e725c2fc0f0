// A save of the parameter record whose answer never comes back, as a server
// killed or hung in the middle of it leaves it: the screen reads the record
// again and shows what the server holds, and says the save may or may not
// have been applied.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "CallRelay.h"
#include "ScreenSession.h"
#include "adapters/sql/SqlConnection.h"

using namespace pedweb::e2e;

namespace {

struct LostSaveCase {
    const char* name;
    CallRelay::Loss loss;
    bool serverStaysDown;  // the new read is lost as well
    const char* silence;
    bool applied;  // the server holds the change
    bool shown;    // the screen shows the change
    const char* told;
    int reads = 1;  // of the list after the save
};

void PrintTo(const LostSaveCase& c, std::ostream* os) { *os << c.name; }

class UnansweredSaveTest : public ::testing::TestWithParam<LostSaveCase> {
  protected:
    UnansweredSaveTest()
        : server(std::make_unique<TestServer>()),
          relay(server->port()),
          s(*server, relay.address(), {"--app-server-timeout", "2"}) {}

    std::string stored(const std::string& number) {
        auto db = pedweb::sql::openConnection(server->databaseUrl());
        return pedweb::data::valueToString(db->scalar(
            "SELECT DSWEBSERVICE FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = ?", {number}));
    }

    std::unique_ptr<TestServer> server;
    CallRelay relay;
    ScreenSession s;
};

TEST_P(UnansweredSaveTest, TheScreenShowsWhatTheServerHolds) {
    const LostSaveCase& c = GetParam();
    s.cell("dbgPadrao", 1, "DSWEBSERVICE");
    const std::string before = s.current("cdsPedidoWeb")["DSWEBSERVICE"];
    ASSERT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0002");
    s.select("pgcPadrao", "tshFormulario");
    s.type("dbeDSWEBSERVICE", " novo");
    const std::string after = before + " novo";

    relay.loseNext(std::string(remote::SetPedidoWeb.name), c.loss, c.serverStaysDown);
    s.driver.log();
    if (c.loss == CallRelay::Loss::Stalled) {
        // Stopped with the save and then the new read in it, long enough for
        // the read to find it stalled, and resumed.
        const int click = s.driver.send({{"op", "click"}, {"control", "sbtConfirmar"}});
        ASSERT_TRUE(relay.waitUntilHeld(2, std::chrono::seconds(20)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        relay.resume();
        EXPECT_TRUE(s.driver.replyOf(click).value("ok", false));
    } else {
        s.click("sbtConfirmar");
    }
    const json log = s.driver.log();

    const auto messages = ScreenSession::messages(log);
    ASSERT_EQ(messages.size(), 1u) << log.dump();
    EXPECT_NE(messages[0].find(c.silence), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("A alteração pode ou não ter sido gravada"), std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find(c.told), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("TLS"), std::string::npos) << messages[0];
    // The save (after the post's checks), then the list read again as the
    // screen last read it, and nothing more.
    auto methods = ScreenSession::methods(log);
    const auto save = std::find(methods.begin(), methods.end(), remote::SetPedidoWeb.name);
    std::vector<std::string> expected = ScreenSession::named({remote::SetPedidoWeb});
    expected.insert(expected.end(), c.reads, std::string(remote::GetPedidoWeb.name));
    EXPECT_EQ(std::vector<std::string>(save, methods.end()), expected);
    EXPECT_EQ(ScreenSession::calls(log, remote::GetPedidoWeb).at(0), json::array({"T"}));
    EXPECT_TRUE(ScreenSession::busyHidden(log));

    EXPECT_EQ(stored("0002"), c.applied ? after : before);
    const json record = s.current("cdsPedidoWeb");
    EXPECT_EQ(record["NRSEQWEBSERVICE"], "0002");
    EXPECT_EQ(record["DSWEBSERVICE"], c.shown ? after : before);
    EXPECT_EQ(s.driver.dataset("cdsPedidoWeb")["state"], "browse");
    EXPECT_TRUE(s.enabled("tshPadrao"));
}

constexpr const char* kClosed = "não respondeu: a conexão foi encerrada antes da resposta";
constexpr const char* kReadAgain = "a tela mostra o que o servidor tem agora";

INSTANTIATE_TEST_SUITE_P(
    , UnansweredSaveTest,
    ::testing::Values(
        LostSaveCase{"KilledAfterApplying", CallRelay::Loss::AfterServer, false, kClosed, true, true,
                     kReadAgain},
        LostSaveCase{"KilledBeforeReading", CallRelay::Loss::BeforeServer, false, kClosed, false,
                     false, kReadAgain},
        LostSaveCase{"HungPastTheDeadline", CallRelay::Loss::Held, false, "não respondeu em 2 s",
                     true, true, kReadAgain},
        LostSaveCase{"StaysDown", CallRelay::Loss::AfterServer, true, kClosed, true, false,
                     "o registro não pôde ser lido de novo"},
        // The resumed server answers the new read before it carries out the
        // save: the read that found it stalled is made once more.
        LostSaveCase{"StoppedAndResumed", CallRelay::Loss::Stalled, false, "não respondeu em 2 s",
                     true, true, kReadAgain, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
