// The connector against a shop that misbehaves: answers trickled or without
// end, pages that never stop, nesting without bottom, text that is not
// UTF-8, a run told to stop. Every run ends with a clear logged error and
// its log row closed, and the store holds nothing half-written.
#include <atomic>
#include <thread>

#include "HostileServer.h"
#include "SyncFixture.h"

namespace pedweb::sync::testing {
namespace {

using namespace std::chrono_literals;

class HostileShopTest : public SyncTest {
  protected:
    RunOptions quick() {
        RunOptions o = options();
        o.transport.timeoutSeconds = 1;
        o.transport.maxAttempts = 2;
        return o;
    }
    void pointAt(const std::string& url) { exec("UPDATE PEDIDOWEB SET DSWEBSERVICEURL = ?", {url}); }
    std::string lastRunResult() {
        return text("SELECT IDRESULTADO FROM WSSINCLOG WHERE NRSEQLOG = (SELECT MAX(NRSEQLOG) FROM WSSINCLOG)");
    }
    std::string loggedErrors() {
        std::string all;
        auto s = db_->prepare("SELECT DSOBJETO, DSERRO FROM WSSINCERRO ORDER BY NRSEQLOG, NRSEQERRO");
        while (s->step()) all += std::string(s->text(0)) + ": " + std::string(s->text(1)) + "\n";
        return all;
    }
    // Every GET of the orders list answered by `page(number)`.
    void answerOrders(std::function<CannedReply(int)> page) {
        shop_->setFault([page](const ShopCall& call, int n) -> std::optional<CannedReply> {
            if (call.method == "GET" && call.route == "orders") return page(n);
            return std::nullopt;
        });
    }
    int orderRequests() {
        int n = 0;
        for (const auto& c : shop_->calls()) n += c.method == "GET" && c.route == "orders";
        return n;
    }
    Json orderOf(long long id) { return order(id, 1, true, "pix"); }
};

// --- time: the whole request is bounded, not each read -------------------

struct TrickleCase {
    const char* name;
    bool tls;  // relayed to the fake shop, its handshake trickled
    std::string head;   // sent a byte at a time (plain HTTP)
    std::string body;   // idem, after the head
};

class TrickledAnswerTest : public HostileShopTest, public ::testing::WithParamInterface<TrickleCase> {};

TEST_P(TrickledAnswerTest, EndsAtTheDeadlineWithItsCause) {
    const auto& c = GetParam();
    std::unique_ptr<HostileServer> hostile;
    if (c.tls) {
        hostile = std::make_unique<HostileServer>(HostileServer::tricklingRelay(shop_->port(), 50ms));
        pointAt("https://127.0.0.1:" + std::to_string(hostile->port()));
    } else {
        hostile = std::make_unique<HostileServer>([&c](int socket, const std::atomic<bool>& stopping) {
            HostileServer::readHead(socket, stopping);
            if (HostileServer::trickle(socket, c.head, 50ms, stopping))
                HostileServer::trickle(socket, c.body, 50ms, stopping);
        });
        pointAt("http://127.0.0.1:" + std::to_string(hostile->port()));
    }
    const RunOutcome run = runOnce(quick());
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("não completou a resposta em 1 s"), std::string::npos) << run.message;
    EXPECT_EQ(lastRunResult(), "F");
    EXPECT_EQ(count("WSSINCESTADO"), 0);
    EXPECT_EQ(count("WSPRODUTO WHERE CDPRODEXTERNO IS NOT NULL"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, TrickledAnswerTest,
    ::testing::Values(
        TrickleCase{"Handshake", true, "", ""},
        TrickleCase{"Headers", false,
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Pad: " + std::string(400, 'a') +
                        "\r\n\r\n",
                    ""},
        TrickleCase{"Body", false,
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n",
                    "{\"create\": [" + std::string(3980, ' ') + "]}"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- size: an answer larger than the limit is refused, declared or not ----

TEST_F(HostileShopTest, AnswerPastTheSizeLimitIsRefusedWhetherDeclaredOrStreamed) {
    RunOptions o = options();
    o.transport.maxAnswerBytes = 1 << 20;
    // Declared: a page of orders of 2 MiB.
    answerOrders([](int) {
        return CannedReply{200, "[" + std::string(2 << 20, ' ') + "]", {}};
    });
    RunOutcome run = runOnce(o);
    EXPECT_FALSE(run.success);
    EXPECT_NE(loggedErrors().find("maior que o limite de 1 MiB em GET orders"), std::string::npos)
        << loggedErrors();
    EXPECT_EQ(lastRunResult(), "F");

    // Streamed with no length, without end.
    std::atomic<long long> sent{0};
    HostileServer endless([&sent](int socket, const std::atomic<bool>& stopping) {
        HostileServer::readHead(socket, stopping);
        if (!HostileServer::sendAll(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n[")) return;
        const std::string chunk(64 << 10, ' ');
        while (!stopping && sent < (256LL << 20) && HostileServer::sendAll(socket, chunk)) sent += chunk.size();
    });
    pointAt("http://127.0.0.1:" + std::to_string(endless.port()));
    run = runOnce(o);
    EXPECT_FALSE(run.success);
    // Nothing was left to push: the order page is the answer refused.
    const std::string errors = loggedErrors();
    EXPECT_NE(errors.find(std::to_string(endless.port()) + " devolveu uma resposta maior que o limite de 1 MiB"),
              std::string::npos)
        << errors;
    EXPECT_LT(sent.load(), 64LL << 20);  // read stopped at the limit, not at the shop's end
    EXPECT_EQ(lastRunResult(), "F");
}

// --- pages: a list the shop stretches without end -------------------------

TEST_F(HostileShopTest, SamePageOverAndOverStopsAtTheRepeat) {
    const Json page = Json::array({orderOf(7001), orderOf(7002)});
    answerOrders([page](int) {
        return CannedReply{200, page.dump(), {{"X-WP-TotalPages", "1000000000"}, {"X-WP-Total", "1"}}};
    });
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(loggedErrors().find("repetiu pedidos de uma página anterior"), std::string::npos) << loggedErrors();
    EXPECT_EQ(orderRequests(), 2);
    EXPECT_EQ(count("WSPEDIDO"), 2);
    EXPECT_EQ(lastRunResult(), "F");
}

TEST_F(HostileShopTest, FreshOrdersOnEveryPageStopAtThePageLimit) {
    answerOrders([this](int n) {
        Json page = Json::array();
        for (int k = 0; k < 100; ++k) page.push_back(orderOf(100000 + n * 100 + k));
        return CannedReply{200, page.dump(), {{"X-WP-TotalPages", "1000000000"}}};
    });
    RunOptions o = options();
    o.maxPages = 3;
    const RunOutcome run = runOnce(o);
    EXPECT_FALSE(run.success);
    EXPECT_NE(loggedErrors().find("limite de 3 páginas por execução"), std::string::npos) << loggedErrors();
    EXPECT_EQ(orderRequests(), 3);
    EXPECT_EQ(count("WSPEDIDO"), 300);
    // The cutoff is not moved on: what was not read is asked for again.
    EXPECT_EQ(count("WSSINCLOG WHERE DTCORTEGMT IS NOT NULL"), 0);
}

// Millions of elements in one page would be millions of logged errors.
TEST_F(HostileShopTest, PageLongerThanAskedForIsRefusedWhole) {
    answerOrders([this](int) {
        Json page = Json::array();
        for (int k = 0; k < 101; ++k) page.push_back(orderOf(200000 + k));
        return CannedReply{200, page.dump(), {}};
    });
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(loggedErrors().find("devolveu 101 pedidos numa página pedida com no máximo 100"), std::string::npos)
        << loggedErrors();
    EXPECT_EQ(count("WSSINCERRO"), 1);
    EXPECT_EQ(count("WSPEDIDO"), 0);
}

TEST_F(HostileShopTest, EmptyPageEndsTheListWhateverThePageCountSays) {
    answerOrders([this](int n) {
        const Json page = n == 1 ? Json::array({orderOf(7101)}) : Json::array();
        return CannedReply{200, page.dump(), {{"X-WP-TotalPages", "1000000000"}}};
    });
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message << loggedErrors();
    EXPECT_EQ(orderRequests(), 2);
    EXPECT_EQ(count("WSPEDIDO"), 1);
}

// --- structure and text: refused by the bounded parser --------------------

TEST_F(HostileShopTest, NestingWithoutBottomIsRefusedWithoutCrashing) {
    for (const char* where : {"billing", "line_items"}) {
        const int depth = 500000;
        std::string deep = std::string(depth, '[') + std::string(depth, ']');
        std::string body = Json::array({orderOf(7201)}).dump();
        const std::string key = std::string("\"") + where + "\":";
        const auto at = body.find(key) + key.size();
        const auto end = body.find(where == std::string("billing") ? "}," : "}]", at) +
                         (where == std::string("billing") ? 1 : 2);
        body.replace(at, end - at, deep);
        answerOrders([body](int) { return CannedReply{200, body, {}}; });
        const RunOutcome run = runOnce();
        EXPECT_FALSE(run.success) << where;
        EXPECT_NE(loggedErrors().find("níveis aninhados demais"), std::string::npos) << loggedErrors();
        EXPECT_EQ(lastRunResult(), "F");
        EXPECT_EQ(count("WSPEDIDO"), 0);
    }
}

TEST_F(HostileShopTest, OrderWithTextThatIsNotUtf8IsRefusedAndTheOthersStored) {
    Json bad = orderOf(7301);
    bad["billing"]["first_name"] = "@@MARCA@@";
    Json raw = orderOf(7302);
    raw["line_items"][0]["name"] = "@@CRU@@";
    std::string body = Json::array({orderOf(7300), bad, raw, orderOf(7303)}).dump();
    body.replace(body.find("@@MARCA@@"), 9, "Jo\\udc80o");
    body.replace(body.find("@@CRU@@"), 7, "caf\xE9");
    answerOrders([body](int) { return CannedReply{200, body, {}}; });
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    const std::string errors = loggedErrors();
    EXPECT_NE(errors.find("pedido do site 7301: não gravado: texto que não é UTF-8 válido"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("pedido do site 7302: não gravado"), std::string::npos) << errors;
    EXPECT_EQ(count("WSPEDIDO"), 2);
    EXPECT_EQ(count("WSPEDIDO WHERE CDPEDEXTERNO IN ('7300', '7303')"), 2);
}

// A product stored with invalid bytes before text was checked (SQLite
// keeps any bytes): it is sent with them replaced and the run goes on.
TEST_F(HostileShopTest, StoredInvalidBytesNoLongerStopTheRun) {
    if (pedweb::testing::onPostgres()) GTEST_SKIP() << "PostgreSQL never stores invalid UTF-8";
    exec("UPDATE PRODUTO SET NMPRODUTO = ? WHERE CDPRODUTO = '000001'", {std::string("Caf\xED\xB2\x80 moído")});
    ::testing::internal::CaptureStderr();
    const RunOutcome run = runOnce();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.success) << run.message << loggedErrors();
    bool found = false;
    for (const Json& p : shop_->products())
        found |= p.value("name", std::string()) == "Caf\xEF\xBF\xBD moído";
    EXPECT_TRUE(found);
}

// A consumer secret sealed with invalid bytes before text was checked: the
// run reaches the shop, which refuses it, and says so.
TEST_F(HostileShopTest, SecretStoredWithInvalidBytesIsRefusedByTheShopNotBeforeIt) {
    exec("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ?",
         {secrets_.seal(std::string("cs_\xED\xB2\x80"), "PEDIDOWEB.DSSENHACIFRADA")});
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("HTTP 401"), std::string::npos) << run.message;
    EXPECT_FALSE(shop_->calls().empty());
    EXPECT_EQ(lastRunResult(), "F");
}

// --- the run's end: always closed with its cause --------------------------

TEST_F(HostileShopTest, StopAskedForCutsTheRequestInProgressAndClosesTheRow) {
    HostileServer silent([](int socket, const std::atomic<bool>& stopping) {
        HostileServer::readHead(socket, stopping);
        while (!stopping) std::this_thread::sleep_for(10ms);
    });
    pointAt("http://127.0.0.1:" + std::to_string(silent.port()));
    StopRequest stop;
    RunOptions o = options();
    o.transport.timeoutSeconds = 600;
    o.transport.stop = &stop;
    std::thread asker([&] {
        if (silent.waitForConnection(30s)) stop.request("sinal SIGTERM recebido");
    });
    const RunOutcome run = runOnce(o);
    asker.join();
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("execução interrompida (sinal SIGTERM recebido)"), std::string::npos)
        << run.message;
    EXPECT_EQ(lastRunResult(), "F");
    EXPECT_EQ(silent.connections(), 1);  // not asked again
}

TEST_F(HostileShopTest, RowLeftOpenByADeadRunIsClosedByTheNext) {
    exec("INSERT INTO WSSINCLOG (NRSEQWEBSERVICE, NRSEQLOG, DTINICIO, IDRESULTADO) VALUES ('0001', 1, ?, 'E')",
         {data::DateTime::now()});
    EXPECT_TRUE(runOnce().success);
    EXPECT_EQ(text("SELECT IDRESULTADO FROM WSSINCLOG WHERE NRSEQLOG = 1"), "F");
    EXPECT_NE(text("SELECT DSMENSAGEM FROM WSSINCLOG WHERE NRSEQLOG = 1").find("interrompida"), std::string::npos);
    EXPECT_EQ(text("SELECT IDRESULTADO FROM WSSINCLOG WHERE NRSEQLOG = 2"), "S");
}

}  // namespace
}  // namespace pedweb::sync::testing
