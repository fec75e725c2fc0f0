// What the metrics count, through the dispatcher as calls run.
#include <ctime>

#include "RawHttp.h"
#include "StoreFixture.h"
#include "server/ConnectorRuns.h"
#include "server/Metrics.h"
#include "server/MetricsServer.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;

// Adds to the store fixture a second dispatcher that reports to metrics_. Only calls made through
// counted_ show up in the numbers; the fixture's own read() leaves them alone, so tests can use it
// to prepare data.
class MetricsTest : public StoreTest {
  protected:
    // The base goes first because the dispatcher is built from its pool.
    void SetUp() override {
        StoreTest::SetUp();
        // Asked again at each render, so the output shows the pool as it is then and not as it was
        // during set-up.
        metrics_.poolUse = [this] {
            const auto use = pool_->use();
            return Metrics::PoolUse{use.inUse, use.open, use.size};
        };
        counted_ = std::make_unique<Dispatcher>(*pool_, secrets_, log_, &metrics_);
    }
    // Reverse order of SetUp: the dispatcher goes before the base takes down what it was built on.
    void TearDown() override {
        counted_.reset();
        StoreTest::TearDown();
    }
    // The newline closes the value, so a line ending in " 1" does not match " 10". The start is
    // not anchored. Each call renders anew and so sees the current numbers.
    bool shows(const std::string& line) {
        const std::string text = metrics_.render();
        return text.find(line + "\n") != std::string::npos;
    }

    Metrics metrics_;
    std::unique_ptr<Dispatcher> counted_;
};

TEST_F(MetricsTest, CallsErrorsAndConflictsPerMethod) {
    counted_->handle(http::encodeRequest(1, "GetPedidoWeb", {text("T")}), true);
    // An unknown method and a text that is not JSON both land under "desconhecido", which gives
    // the 2 requests and 2 errors expected below; a name made up by a caller gets no series of its
    // own.
    counted_->handle(http::encodeRequest(2, "GetNada", {}), true);
    counted_->handle("{nem json", true);
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
    // The old values sent with the update differ from the stored row in one field, as if someone
    // had changed it since the read. That makes the update a conflict, which counts as an error of
    // the method too.
    auto stale = rowValues(packet, 0);
    for (auto& [name, value] : stale)
        if (name == "DSSENHACLIENTE") value = "outro valor";
    counted_->handle(http::encodeRequest(3, "SetPedidoWeb",
                                         {data::Delta{packet.fields,
                                                      {{ChangeOp::Update, stale,
                                                        {{"DSSENHACLIENTE", "x"}}}}}}),
                     true);

    EXPECT_TRUE(shows("pedweb_rpc_requests_total{method=\"GetPedidoWeb\"} 1"));
    EXPECT_TRUE(shows("pedweb_rpc_errors_total{method=\"GetPedidoWeb\"} 0"));
    EXPECT_TRUE(shows("pedweb_rpc_requests_total{method=\"desconhecido\"} 2"));
    EXPECT_TRUE(shows("pedweb_rpc_errors_total{method=\"desconhecido\"} 2"));
    EXPECT_TRUE(shows("pedweb_rpc_errors_total{method=\"SetPedidoWeb\"} 1"));
    EXPECT_TRUE(shows("pedweb_rpc_conflicts_total{method=\"SetPedidoWeb\"} 1"));
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_bucket{method=\"GetPedidoWeb\",le=\"+Inf\"} 1"));
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_count{method=\"SetPedidoWeb\"} 1"));
    // Back to zero although three of the four calls failed: the count must go down on the error
    // paths as well.
    EXPECT_TRUE(shows("pedweb_rpc_in_flight 0"));
}

TEST_F(MetricsTest, HistogramBucketsAreCumulative) {
    metrics_.recordCall("GetCliente", 0, 0.0001);
    metrics_.recordCall("GetCliente", 0, 0.02);
    metrics_.recordCall("GetCliente", 0, 60);
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_bucket{method=\"GetCliente\",le=\"0.001\"} 1"));
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_bucket{method=\"GetCliente\",le=\"0.025\"} 2"));
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_bucket{method=\"GetCliente\",le=\"10\"} 2"));
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_bucket{method=\"GetCliente\",le=\"+Inf\"} 3"));
    EXPECT_TRUE(shows("pedweb_rpc_duration_seconds_count{method=\"GetCliente\"} 3"));
}

TEST_F(MetricsTest, StorePoolUseIsReadWhenWrittenOut) {
    // Looks unused, but it must stay alive while the metrics are rendered: it is the one
    // connection in use.
    auto lease = pool_->acquire();
    EXPECT_TRUE(shows("pedweb_store_connections_in_use 1"));
    EXPECT_TRUE(shows("pedweb_store_connections_max 2"));
}


// The connector's runs as the store's log holds them: every run started,
// those that failed, the errors of every run (one killed before its end
// too), and when the last success ended; a record never synchronised shows
// zeros and no success time, a store that cannot be read says so.
TEST_F(MetricsTest, ConnectorRunsComeFromTheStoresLog) {
    metrics_.connectorRuns = [this] {
        auto lease = pool_->acquire();
        return readConnectorRuns(*lease);
    };
    {
        // The inner block ends the transaction and gives up this lease before anything is
        // rendered, as the callback above reads through a lease of its own.
        auto db = pool_->acquire();
        sql::SqlTransaction tx(*db);
        // Run 4 has no end and its result is neither S nor F, so it counts as a run but not as a
        // failed one: 4 runs, 1 failed. Run 3 ends later than run 1, so its 12:30 is the last
        // success.
        const struct {
            int run;
            const char* result;
            const char* end;
        } runs[] = {{1, "S", "2026-12-18T10:00:00"},
                    {2, "F", "2026-12-18T11:00:00"},
                    {3, "S", "2026-12-18T12:30:00"},
                    {4, "E", nullptr}};
        for (const auto& r : runs)
            db->execute("INSERT INTO WSSINCLOG (NRSEQWEBSERVICE, NRSEQLOG, DTINICIO, DTFIM, IDRESULTADO)"
                        " VALUES ('0001', ?, ?, ?, ?)",
                        {static_cast<double>(r.run), *data::DateTime::fromIso("2026-12-18T09:00:00"),
                         r.end ? data::Value(*data::DateTime::fromIso(r.end)) : data::Value{},
                         std::string(r.result)});
        // The element type is deduced from the first pair, which lets the others be bare braces.
        // Run 2 has two errors and the unfinished run 4 has one, 3 in all.
        for (const auto& [run, error] : {std::pair{2, 1}, {2, 2}, {4, 1}})
            db->execute("INSERT INTO WSSINCERRO (NRSEQWEBSERVICE, NRSEQLOG, NRSEQERRO, DSERRO)"
                        " VALUES ('0001', ?, ?, 'recusado pela loja')",
                        {static_cast<double>(run), static_cast<double>(error)});
        tx.commit();
    }
    // tm counts years from 1900 and months from 0, so 11 is December. The log's times carry no
    // zone and are taken as local, and -1 lets mktime work out daylight saving, so the expected
    // value follows the machine's zone.
    std::tm end{};
    end.tm_year = 2026 - 1900;
    end.tm_mon = 11;
    end.tm_mday = 18;
    end.tm_hour = 12;
    end.tm_min = 30;
    end.tm_isdst = -1;
    const std::string lastSuccess = std::to_string(std::mktime(&end));

    EXPECT_TRUE(shows("pedweb_sync_log_readable 1"));
    EXPECT_TRUE(shows("pedweb_sync_runs_total{web_service=\"0001\"} 4"));
    EXPECT_TRUE(shows("pedweb_sync_failed_runs_total{web_service=\"0001\"} 1"));
    EXPECT_TRUE(shows("pedweb_sync_errors_total{web_service=\"0001\"} 3"));
    EXPECT_TRUE(shows("pedweb_sync_last_success_timestamp_seconds{web_service=\"0001\"} " + lastSuccess));
    EXPECT_TRUE(shows("pedweb_sync_runs_total{web_service=\"0002\"} 0"));
    EXPECT_TRUE(shows("pedweb_sync_errors_total{web_service=\"0002\"} 0"));
    // The line must be absent, since a zero would read as a success in 1970.
    EXPECT_EQ(metrics_.render().find("pedweb_sync_last_success_timestamp_seconds{web_service=\"0002\"}"),
              std::string::npos);

    // A failing read must not break the whole output: the flag turns 0, the run counts disappear
    // and the other metrics are still written. Searching with the brace looks for samples, not for
    // the name alone.
    metrics_.connectorRuns = []() -> std::vector<ConnectorRuns> {
        throw std::runtime_error("banco fora do ar");
    };
    EXPECT_TRUE(shows("pedweb_sync_log_readable 0"));
    EXPECT_EQ(metrics_.render().find("pedweb_sync_runs_total{"), std::string::npos);
    EXPECT_TRUE(shows("pedweb_rpc_in_flight 0"));
}

// The metrics' own address answers a scrape with the token and nothing else:
// no call, no health, no scrape without the token (counted).
TEST(MetricsAddress, ServesOnlyTheScrapeThatBringsItsToken) {
    // Declared before the server so that it is destroyed after it. Neither poolUse nor
    // connectorRuns is set here, and the scrape must still answer 200.
    Metrics metrics;
    const std::string token = "um-token-do-monitoramento-0123456789";
    // Port 0 lets the system pick a free one, which server.port() then tells.
    MetricsServer server(metrics, "127.0.0.1", 0,
                         std::make_shared<const TokenSet>(std::vector<std::string>{token}));
    // Carries its own line end, so a request can include it twice; that doubled header must get
    // 400 even though both tokens are right.
    const std::string bearer = "Authorization: Bearer " + token + "\r\n";
    struct Case {
        std::string request;
        std::string status;
    };
    const Case cases[] = {
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n" + bearer + "\r\n", "HTTP/1.1 200 OK"},
        {"HEAD /metrics HTTP/1.1\r\nHost: x\r\n" + bearer + "\r\n", "HTTP/1.1 200 OK"},
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 401 Unauthorized"},
        {"GET /metrics HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
         "outro-token-qualquer-000\r\n\r\n",
         "HTTP/1.1 401 Unauthorized"},
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n" + bearer + bearer + "\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"POST /rpc HTTP/1.1\r\nHost: x\r\n" + bearer +
             "Content-Type: application/json\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
        {"GET /health HTTP/1.1\r\nHost: x\r\n" + bearer + "\r\n", "HTTP/1.1 404 Not Found"},
        {"POST /metrics HTTP/1.1\r\nHost: x\r\n" + bearer + "Content-Length: 0\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
    };
    for (const auto& c : cases) {
        // A new connection for each case, so nothing left over from one answer reaches the next.
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(c.request));
        // A HEAD answer names the length of a body it does not send.
        const std::string response = c.request.starts_with("HEAD")
                                         ? connection.readUntil(
                                               [](const std::string& out) {
                                                   return out.find("\r\n\r\n") != std::string::npos;
                                               },
                                               std::chrono::milliseconds(5000))
                                         : connection.readResponse();
        EXPECT_EQ(statusOf(response), c.status) << c.request;
        if (c.status.ends_with("401 Unauthorized")) {
            EXPECT_NE(response.find("WWW-Authenticate: Bearer\r\n"), std::string::npos) << response;
        }
        if (c.request.starts_with("GET /metrics") && c.status.ends_with("200 OK")) {
            EXPECT_NE(response.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
            // The body starts right after the blank line, with a comment line of the metrics text.
            EXPECT_NE(response.find("\r\n\r\n# "), std::string::npos) << response;
        }
    }
    // Only the missing and the wrong token count; the doubled header and the unknown paths do not.
    EXPECT_EQ(metrics.unauthorized.load(), 2u);
}

}  // namespace
}  // namespace pedweb::server::testing
