// What the metrics count, through the dispatcher as calls run.
#include <ctime>

#include "StoreFixture.h"
#include "server/ConnectorRuns.h"
#include "server/Metrics.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;

class MetricsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        metrics_.poolUse = [this] {
            const auto use = pool_->use();
            return Metrics::PoolUse{use.inUse, use.open, use.size};
        };
        counted_ = std::make_unique<Dispatcher>(*pool_, secrets_, log_, &metrics_);
    }
    void TearDown() override {
        counted_.reset();
        StoreTest::TearDown();
    }
    bool shows(const std::string& line) {
        const std::string text = metrics_.render();
        return text.find(line + "\n") != std::string::npos;
    }

    Metrics metrics_;
    std::unique_ptr<Dispatcher> counted_;
};

TEST_F(MetricsTest, CallsErrorsAndConflictsPerMethod) {
    counted_->handle(http::encodeRequest(1, "GetPedidoWeb", {text("T")}), true);
    counted_->handle(http::encodeRequest(2, "GetNada", {}), true);
    counted_->handle("{nem json", true);
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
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
        auto db = pool_->acquire();
        sql::SqlTransaction tx(*db);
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
        for (const auto& [run, error] : {std::pair{2, 1}, {2, 2}, {4, 1}})
            db->execute("INSERT INTO WSSINCERRO (NRSEQWEBSERVICE, NRSEQLOG, NRSEQERRO, DSERRO)"
                        " VALUES ('0001', ?, ?, 'recusado pela loja')",
                        {static_cast<double>(run), static_cast<double>(error)});
        tx.commit();
    }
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
    EXPECT_EQ(metrics_.render().find("pedweb_sync_last_success_timestamp_seconds{web_service=\"0002\"}"),
              std::string::npos);

    metrics_.connectorRuns = []() -> std::vector<ConnectorRuns> {
        throw std::runtime_error("banco fora do ar");
    };
    EXPECT_TRUE(shows("pedweb_sync_log_readable 0"));
    EXPECT_EQ(metrics_.render().find("pedweb_sync_runs_total{"), std::string::npos);
    EXPECT_TRUE(shows("pedweb_rpc_in_flight 0"));
}

}  // namespace
}  // namespace pedweb::server::testing
