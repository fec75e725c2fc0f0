// What the metrics count, through the dispatcher as calls run.
#include "StoreFixture.h"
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
    const auto packet = read("GetPedidoWeb", {text("0001")});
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

}  // namespace
}  // namespace pedweb::server::testing
