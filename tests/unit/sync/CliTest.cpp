// pedweb-sync as a program: exit codes, --status and --test, and a run
// killed at several points that, run again, ends as one clean run.
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "HostileServer.h"
#include "Process.h"
#include "SyncFixture.h"

namespace pedweb::sync::testing {
namespace {

using namespace std::chrono_literals;

// Adds to the base fixture what the program needs as a separate process: a key file on disk and a
// common set of options. The tests then compare its exit code and output with the rows left in the
// store and the records left in the shop.
class SyncCliTest : public SyncTest {
  protected:
    void SetUp() override {
        SyncTest::SetUp();
        // The key must be the one the fixture's store was set up with, since a start with another
        // key is refused with exit code 78. It is 32 bytes written as 64 hex digits: i = 0 gives
        // 01, i = 1 gives 08, i = 31 gives 218, which is da.
        keyFile_ = server::testing::tempPath(".key");
        std::ofstream out(keyFile_);
        for (int i = 0; i < 32; ++i) {
            // Two digits and the terminating null that snprintf writes.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", (i * 7 + 1) & 0xff);
            out << hex;
        }
        out << "\n";
        out.close();
        ::chmod(keyFile_.c_str(), 0600);
    }
    void TearDown() override {
        // KilledRunTest calls TearDown() and SetUp() by hand in the middle of a test, so this pair
        // has to work more than once on the same object.
        std::filesystem::remove(keyFile_);
        SyncTest::TearDown();
    }

    std::vector<std::string> args(std::vector<std::string> extra) const {
        std::vector<std::string> all = {"--db", store_->url(), "--secret-key-file", keyFile_.string(),
                                        "--ca-file", TestCertificates::shared().caFile.string(),
                                        "--timeout", "5", "--since", "2000-01-01",
                                        "--time-zone", "America/Sao_Paulo"};
        // The test's own options come last, so it can give one a second time with another value,
        // as "--timeout 600" after "--timeout 5".
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    struct Result {
        int code;
        std::string out, err;
    };
    // Runs the program to its end. Standard output is drained first, with up to 20 s for each line
    // and not for the whole run; once it has ended, what was written to standard error is already
    // there, so a short limit is enough.
    Result run(std::vector<std::string> extra) {
        e2e::Process p(PEDWEB_SYNC_BIN, args(std::move(extra)));
        Result r;
        while (auto line = p.readLine(20s)) r.out += *line + "\n";
        while (auto line = p.readErrorLine(1s)) r.err += *line + "\n";
        r.code = p.wait(20s);
        return r;
    }

    std::filesystem::path keyFile_;
};

// The processes run one after another on the same store and shop, so --status reports what the
// --once before it left behind.
TEST_F(SyncCliTest, OnceStatusAndTest) {
    const Result tested = run({"--test", "1"});
    EXPECT_EQ(tested.code, 0) << tested.err;
    EXPECT_NE(tested.out.find("credenciais aceitos"), std::string::npos) << tested.out;

    const Result once = run({"--once"});
    EXPECT_EQ(once.code, 0) << once.err;
    // 250 products in batches of at most 100 make 100 + 100 + 50, hence three batches.
    EXPECT_NE(once.out.find("produtos, lote 3 de 3"), std::string::npos) << once.out;
    EXPECT_EQ((once.out + once.err).find(kSecret), std::string::npos);

    const Result status = run({"--status"});
    EXPECT_EQ(status.code, 0);
    EXPECT_NE(status.out.find("sucesso"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("produtos enviados 250"), std::string::npos) << status.out;
    EXPECT_EQ(status.out.find(kSecret), std::string::npos);
    // Midnight of 2000-01-01 in São Paulo was 02:00 UTC, because summer time put the zone at UTC-2
    // that January. A fixed UTC-3 would show 03:00 here.
    EXPECT_NE(status.out.find("pedidos criados na loja a partir de 2000-01-01T02:00:00 (UTC)"), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("pending=A"), std::string::npos) << status.out;

    // The wrong secret is sealed properly, so the program can open it and it is the shop that
    // refuses it, with 401.
    exec("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ?", {secrets_.seal("cs_errado", "PEDIDOWEB.DSSENHACIFRADA")});
    const Result refused = run({"--once"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("401"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("cs_errado"), std::string::npos);
    EXPECT_EQ(refused.out.find("cs_errado"), std::string::npos);
    const Result badTest = run({"--test", "0001"});
    EXPECT_EQ(badTest.code, 1);

    // A record that does not exist is a failure of the work, code 1. Two modes at once are a
    // command line that cannot be carried out, code 2.
    EXPECT_EQ(run({"--only", "0009", "--once"}).code, 1);
    EXPECT_EQ(run({"--once", "--status"}).code, 2);
}

TEST_F(SyncCliTest, StatusMappingIsSetPerWebServiceAndShown) {
    // A bad mapping is refused as a usage error, code 2. The next line has a good mapping for a
    // record that is not there, which is code 1.
    EXPECT_EQ(run({"--set-statuses", "1", "pending=X"}).code, 2);
    EXPECT_EQ(run({"--set-statuses", "9", "pending=P"}).code, 1);
    const Result set = run({"--set-statuses", "1", "pending=P,processing=P,*=C"});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_NE(run({"--status"}).out.find("situações: pending=P,processing=P,*=C"), std::string::npos);
    // "padrao" puts the default mapping back. The entry on-hold=A proves it, because the mapping
    // set above has no on-hold of its own.
    EXPECT_EQ(run({"--set-statuses", "1", "padrao"}).code, 0);
    EXPECT_NE(run({"--status"}).out.find("on-hold=A"), std::string::npos);
    EXPECT_EQ(run({"--once", "--time-zone", "../../etc/passwd"}).code, 2);
}

TEST_F(SyncCliTest, IntervalRunsAgainUntilStopped) {
    e2e::Process p(PEDWEB_SYNC_BIN, args({"--interval", "1"}));
    int runs = 0;
    while (auto line = p.readLine(20s)) {
        // Leaving at the second summary lets the signal land in the one-second pause that follows.
        // A third run completed before the stop would make the count of rows below 3.
        if (line->find("produtos enviados") != std::string::npos && ++runs == 2) break;
    }
    EXPECT_EQ(runs, 2);
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(20s), 0);
    EXPECT_EQ(count("WSSINCLOG WHERE IDRESULTADO = 'S'"), 2);
    // Two runs and still 250 products: the second one created nothing again.
    EXPECT_EQ(shop_->products().size(), 250u);
}

// A shop owner's order reaches the store within the delivery, long before
// the next run of a ten-minute interval.
TEST_F(SyncCliTest, ListenerTakesOrdersBetweenRuns) {
    // Port 0 lets the system choose a free port, so the checks below look for the address without
    // its number. With 600 s between runs, an order stored within this test can't have come from
    // the next run.
    e2e::Process p(PEDWEB_SYNC_BIN, args({"--interval", "600", "--listen", "127.0.0.1:0"}));
    bool ran = false;
    std::string out;
    while (auto line = p.readLine(20s)) {
        out += *line + "\n";
        // The assignment inside the condition keeps the result for the assertion after the loop,
        // which also ends when no line comes for 20 s.
        if ((ran = line->find("produtos enviados") != std::string::npos)) break;
    }
    ASSERT_TRUE(ran) << out;
    EXPECT_NE(out.find("webhooks em http://127.0.0.1:"), std::string::npos) << out;
    // The subscriptions have to exist before the order is added, since the shop delivers to the
    // webhooks it knows at that moment.
    ASSERT_EQ(shop_->webhooks().size(), 3u);
    // addOrder() delivers on this thread and returns once the listener has answered, so the status
    // and the row can be checked at once, without waiting.
    shop_->addOrder(order(3001, 1, true, "pix"));
    EXPECT_EQ(shop_->deliveries().back().status, 200);
    EXPECT_EQ(count("WSPEDIDO WHERE CDPEDEXTERNO = '3001'"), 1);
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(20s), 0);
    const Result status = run({"--status"});
    EXPECT_NE(status.out.find("webhooks em http://127.0.0.1:"), std::string::npos) << status.out;
    // Four received: the shop pings each of the three webhooks as it is created, and then comes
    // one order. Only the order leads to a row.
    EXPECT_NE(status.out.find("recebidos 4, recusados 0, pedidos gravados 1"), std::string::npos) << status.out;
}

// Subscriptions refused at start (a balancer that does not send the ping
// here yet, a shop away) are tried again soon, not an interval later.
TEST_F(SyncCliTest, ListenerSubscribesAgainSoonAfterARefusal) {
    // The shop numbers calls per method and route from 1, so just the first subscription attempt
    // is refused and the retry meets the shop's normal behaviour.
    shop_->setFault([](const ShopCall& call, int number) -> std::optional<CannedReply> {
        if (call.route == "webhooks/batch" && number == 1)
            return CannedReply{400, R"({"code":"woocommerce_rest_webhook_ping_failed","message":"Error","data":{"status":400}})"};
        return std::nullopt;
    });
    e2e::Process p(PEDWEB_SYNC_BIN, args({"--interval", "600", "--listen", "127.0.0.1:0"}));
    bool refused = false, subscribed = false;
    std::string out;
    while (auto line = p.readLine(20s)) {
        out += *line + "\n";
        // Keeps the refusal once it has been seen, while the line after it looks for the success
        // that must follow. A retry left to the next interval would come after 600 s, and the loop
        // gives up after 20 s without a line.
        refused = refused || line->find("webhooks não inscritos") != std::string::npos;
        if ((subscribed = line->find("webhooks em http://127.0.0.1:") != std::string::npos)) break;
    }
    EXPECT_TRUE(refused) << out;
    std::string err;
    while (auto line = p.readErrorLine(1s)) err += *line + "\n";
    EXPECT_TRUE(subscribed) << out << err;
    EXPECT_EQ(shop_->webhooks().size(), 3u);
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(20s), 0);
}

TEST_F(SyncCliTest, ListenerOptionsThatCannotWorkAreRefused) {
    const std::vector<std::vector<std::string>> refused = {
        {"--once", "--listen", "127.0.0.1:0"},
        {"--interval", "60", "--public-url", "https://loja.exemplo"},
        {"--interval", "60", "--listen", "192.0.2.1:8451"},
        {"--interval", "60", "--listen", "0.0.0.0:8451", "--insecure-network"},
        {"--interval", "60", "--listen", "127.0.0.1:0", "--tls-cert", "c.pem"},
        {"--interval", "60", "--listen", "127.0.0.1:0", "--public-url", "ftp://loja.exemplo"},
        {"--interval", "60", "--listen", "127.0.0.1:0", "--public-url", "http://conector.exemplo"},
        {"--interval", "60", "--listen", "10.0.0.5:8451", "--tls-cert", "c.pem", "--tls-key", "k.pem",
         "--public-url", "http://conector.exemplo"},
    };
    for (const auto& extra : refused) {
        const Result r = run(extra);
        // The third string labels the failing row, so a row added to the table needs at least
        // three.
        EXPECT_EQ(r.code, 2) << extra[2] << " " << r.err;
    }
}

// As a service: a failed run is in the log (and the server's metrics), and
// being stopped is no failure of the service.
TEST_F(SyncCliTest, IntervalStoppedAfterAFailedRunEndsCleanly) {
    exec("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ?", {secrets_.seal("cs_errado", "PEDIDOWEB.DSSENHACIFRADA")});
    e2e::Process p(PEDWEB_SYNC_BIN, args({"--interval", "60"}));
    bool failed = false;
    // The 401 is expected on standard error, so that is the stream followed here.
    while (auto line = p.readErrorLine(20s))
        if ((failed = line->find("401") != std::string::npos)) break;
    EXPECT_TRUE(failed);
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(20s), 0);
    // One row, for the failed run itself: the stop arrives during the 60 s pause and adds no
    // failure of its own.
    EXPECT_EQ(count("WSSINCLOG WHERE IDRESULTADO = 'F'"), 1);
}

// Stopped in the middle of a request to a shop that never answers: the
// request is cut, the run's row closed as failed with the signal, exit 1.
TEST_F(SyncCliTest, TermSignalDuringARequestClosesTheRunAsFailed) {
    // Reads the request's head and then holds the connection without a byte of answer until the
    // server is stopped.
    HostileServer silent([](int socket, const std::atomic<bool>& stopping) {
        HostileServer::readHead(socket, stopping);
        while (!stopping) std::this_thread::sleep_for(10ms);
    });
    exec("UPDATE PEDIDOWEB SET DSWEBSERVICEURL = ?", {"http://127.0.0.1:" + std::to_string(silent.port())});
    // With 600 s allowed for a request, an exit within 20 s can't come from the timeout, so it has
    // to come from the signal.
    e2e::Process p(PEDWEB_SYNC_BIN, args({"--once", "--timeout", "600"}));
    // Signalling earlier could stop the program before the request is under way, and the test
    // would no longer cover a request cut in the middle.
    ASSERT_TRUE(silent.waitForConnection(20s));
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(20s), 1);
    EXPECT_EQ(text("SELECT IDRESULTADO FROM WSSINCLOG"), "F");
    EXPECT_NE(text("SELECT DSMENSAGEM FROM WSSINCLOG").find("sinal SIGTERM recebido"), std::string::npos)
        << text("SELECT DSMENSAGEM FROM WSSINCLOG");
}

TEST_F(SyncCliTest, MissingStoreIsNeverCreated) {
    const auto missing = server::testing::tempPath(".missing.db");
    // The options are written out here because args() would name the fixture's store, which
    // exists.
    e2e::Process p(PEDWEB_SYNC_BIN, {"--db", "sqlite:" + missing.string(), "--secret-key-file",
                                     keyFile_.string(), "--once"});
    std::string err;
    while (auto line = p.readErrorLine(20s)) err += *line;
    EXPECT_EQ(p.wait(20s), 1);
    EXPECT_NE(err.find("não existe"), std::string::npos) << err;
    // Opening an SQLite database creates a missing file by default, so the error message alone
    // would not prove that none was made.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A key of valid form that is not the store's: every mode is refused before
// a secret is opened or anything is written, as the server refuses it.
TEST_F(SyncCliTest, KeyOfAnotherStoreIsRefusedAtStart) {
    const auto otherKey = server::testing::tempPath(".other.key");
    {
        std::ofstream out(otherKey);
        // 64 hex digits are again 32 bytes, so the key passes as to form and just its value is
        // wrong.
        out << std::string(64, 'c') << "\n";
    }
    ::chmod(otherKey.c_str(), 0600);
    // The first element spells out its type because nested braces alone give the loop nothing to
    // deduce one from.
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--once"}, {"--status"}, {"--test", "1"}, {"--interval", "1"}}) {
        std::vector<std::string> all = {"--db", store_->url(), "--secret-key-file", otherKey.string(),
                                        "--ca-file", TestCertificates::shared().caFile.string()};
        all.insert(all.end(), mode.begin(), mode.end());
        e2e::Process p(PEDWEB_SYNC_BIN, all);
        std::string out, err;
        while (auto line = p.readLine(20s)) out += *line + "\n";
        while (auto line = p.readErrorLine(1s)) err += *line + "\n";
        // 78 sets this apart from a failed run (1) and a bad command line (2). The --interval mode
        // must also end by itself instead of trying again.
        EXPECT_EQ(p.wait(20s), 78) << mode[0] << ": " << out << err;
        EXPECT_NE(err.find("não é a chave deste banco de dados"), std::string::npos) << mode[0] << ": " << err;
        EXPECT_NE(err.find(otherKey.string()), std::string::npos) << err;
    }
    std::filesystem::remove(otherKey);
    EXPECT_TRUE(shop_->calls().empty());
    EXPECT_EQ(count("WSSINCLOG"), 0);
    EXPECT_EQ(count("WSSINCERRO"), 0);
}

// Rows that a clean run and a killed-then-rerun one must share.
std::string storeDump(sql::SqlConnection& db) {
    std::string dump;
    // The columns leave out time stamps, which differ between two runs, and each query has a fixed
    // order, so equal contents give equal text whatever order the rows were written in.
    for (const char* query :
         {"SELECT CDPRODUTO, CDPRODEXTERNO, IDATUALIZADO FROM WSPRODUTO ORDER BY CDPRODUTO",
          "SELECT CDCLIENTE, CDCLIEEXTERNO, IDATUALIZADO FROM WSCLIENTE ORDER BY CDCLIENTE",
          // The password part hashes a sealed text, which differs in each store.
          "SELECT IDOBJETO, CDOBJETO, CDEXTERNO, DSHASHENVIO, IDSITUACAO FROM WSSINCESTADO"
          " ORDER BY IDOBJETO, CDOBJETO",
          "SELECT CDFILIAL, NRPEDIDO, CDPEDEXTERNO, CDCLIENTE, CDMODPGTO, IDSITPEDIDO, IDPENDENCIA"
          "  FROM WSPEDIDO ORDER BY NRPEDIDO",
          "SELECT NRPEDIDO, NRITEMPED, CDITPEDEXTERNO, CDPRODUTO, QTITEMPED FROM WSITEMPED"
          " ORDER BY NRPEDIDO, NRITEMPED"}) {
        auto s = db.prepare(query);
        while (s->step()) {
            // The separator keeps neighbouring columns apart: "1" and "23" give 1|23|, while "12"
            // and "3" give 12|3|.
            for (int i = 0; i < s->columnCount(); ++i) dump += std::string(s->text(i)) + "|";
            dump += "\n";
        }
    }
    return dump;
}

// The ids are part of the text. The shop numbers records as it creates them, so a record created
// twice or in another order shows up as a difference.
std::string shopDump(const FakeShop& shop) {
    std::string dump;
    for (const Json& p : shop.products())
        dump += p["id"].dump() + p["sku"].dump() + p["regular_price"].dump() + "\n";
    for (const Json& c : shop.customers()) dump += c["id"].dump() + c["email"].dump() + "\n";
    return dump;
}

struct KillPoint {
    const char* name;
    const char* route;
    // Counted from 1 for the route, as FakeShop numbers its calls. It is 0 for orders, where the
    // page asked for decides and this field is not read.
    int call;
};

class KilledRunTest : public SyncCliTest, public ::testing::WithParamInterface<KillPoint> {};

// Kills the program while the shop holds one of its requests, runs it again, and compares store
// and shop with those of one uninterrupted run on a new fixture.
TEST_P(KilledRunTest, RerunMatchesACleanRun) {
    // 120 orders need a second page, since the shop gives at most 100 a page. The client number 1
    // + n % 40 stays within 1 to 40: n = 39 gives 40, n = 40 gives 1.
    for (int n = 1; n <= 120; ++n) shop_->addOrder(order(5000 + n, 1 + n % 40, true, "pix"));
    const KillPoint point = GetParam();
    // Atomic because the fault hook runs on the shop's server thread while this thread waits on
    // one flag and sets the other.
    std::atomic<bool> reached{false}, release{false};
    shop_->setFault([&](const ShopCall& call, int n) -> std::optional<CannedReply> {
        const bool orders = std::string(point.route) == "orders";
        const bool hit = call.route == point.route &&
                         (orders ? call.query.count("page") && call.query.at("page") == "2"
                                 : n == point.call);
        // exchange() returns the earlier value, so just the first hit is held. The rerun asks for
        // the same route or page and must pass. The hold ends after 10 s at the latest, 1000 steps
        // of 10 ms.
        if (hit && !reached.exchange(true)) {
            // Held until the program is killed; the shop then goes on as a
            // real one would, with no one left to hear its answer.
            for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(10ms);
        }
        // No canned reply, so after the hold the shop still applies the batch. The rerun then
        // meets records in the shop whose ids the killed program never received.
        return std::nullopt;
    });
    {
        e2e::Process p(PEDWEB_SYNC_BIN, args({"--once"}));
        for (int i = 0; i < 1000 && !reached; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(reached);
        ::kill(p.pid(), SIGKILL);
        // Waits for the process to be gone before the rerun. Its code is not checked, as a process
        // killed by SIGKILL has no result of its own.
        p.wait(10s);
    }
    release = true;
    // Gives the shop time to finish the held request, so that its effect is in place before the
    // rerun starts.
    std::this_thread::sleep_for(100ms);
    // The killed process had no chance to tidy up, so exit code 0 also shows that what it left in
    // the store does not block the next run.
    const Result rerun = run({"--once"});
    EXPECT_EQ(rerun.code, 0) << rerun.out << rerun.err;
    // Taken now, because the fixture is about to be torn down and set up again.
    const std::string killedStore = storeDump(*db_), killedShop = shopDump(*shop_);

    // The same from scratch, in one clean run.
    TearDown();
    SetUp();
    // The same order numbers and clients as at the top, or the two dumps could not be compared.
    for (int n = 1; n <= 120; ++n) shop_->addOrder(order(5000 + n, 1 + n % 40, true, "pix"));
    const Result clean = run({"--once"});
    EXPECT_EQ(clean.code, 0) << clean.err;
    EXPECT_EQ(storeDump(*db_), killedStore);
    EXPECT_EQ(shopDump(*shop_), killedShop);
    // Equal dumps could both lack the same orders, so the total is checked as a number too.
    EXPECT_EQ(count("WSPEDIDO"), 120);
}

// The last argument turns the name field into the test's name, for which GoogleTest takes letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Points, KilledRunTest,
                         ::testing::Values(KillPoint{"secondProductBatch", "products/batch", 2},
                                           KillPoint{"customerBatch", "customers/batch", 1},
                                           KillPoint{"secondOrderPage", "orders", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::sync::testing
