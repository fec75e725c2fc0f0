// The shop's webhooks through the connector's listener against the fake
// shop: subscriptions made and set right, signed deliveries stored at once
// through the same order store as the poll, forged ones refused leaving no
// order, the ping, replays and deliveries out of order.
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "SyncFixture.h"
#include "sync/Digest.h"
#include "sync/WebhookSignature.h"
#include "sync/Webhooks.h"
#include "sync/listener/WebhookListener.h"

namespace pedweb::sync::testing {
namespace {

class WebhookTest : public SyncTest {
  protected:
    void SetUp() override {
        SyncTest::SetUp();
        listen(ListenOptions{});
    }
    void TearDown() override {
        listener_.reset();
        SyncTest::TearDown();
    }

    void listen(ListenOptions o) {
        listener_.reset();
        o.timeZone = "America/Sao_Paulo";
        listener_ = std::make_unique<WebhookListener>(store_->url(), secrets_, o, nullptr);
        base_ = std::string(o.tlsCertFile.empty() ? "http" : "https") + "://127.0.0.1:" +
                std::to_string(listener_->port());
    }

    std::string subscribe() {
        std::ostringstream progress;
        EXPECT_EQ(subscribeAll(*db_, secrets_, options(), base_, progress), 1) << progress.str();
        return progress.str();
    }
    std::string deliveryUrl() const { return base_ + "/webhooks/0001"; }

    // Posts since the last clear to the shop's webhooks/batch.
    std::vector<ShopCall> webhookBatches() const {
        std::vector<ShopCall> out;
        for (const auto& c : shop_->calls())
            if (c.method == "POST" && c.route == "webhooks/batch") out.push_back(c);
        return out;
    }

    double figure(const char* column) { return std::get<double>(db_->scalar(std::string("SELECT ") + column + " FROM WSSINCWEBHOOK")); }
    double storedOrders() { return count("WSPEDIDO"); }

    Delivery signedDelivery(const Json& body, const std::string& topic = "order.updated") {
        const std::string text = body.dump();
        return {deliveryUrl(),
                {{"X-WC-Webhook-Topic", topic},
                 {"X-WC-Webhook-Signature", webhookSignature(text, storedSecret())}},
                text};
    }
    std::string storedSecret() { return webhookSecret(*db_, secrets_, "0001"); }

    std::unique_ptr<WebhookListener> listener_;
    std::string base_;
};

TEST_F(WebhookTest, SubscriptionsAreMadeOnceAndSetRightWhenTheShopChangesThem) {
    subscribe();
    Json hooks = shop_->webhooks();
    ASSERT_EQ(hooks.size(), 3u);
    std::set<std::string> topics;
    for (const Json& hook : hooks) {
        topics.insert(hook["topic"].get<std::string>());
        EXPECT_EQ(hook["delivery_url"], deliveryUrl());
        EXPECT_EQ(hook["status"], "active");
    }
    EXPECT_EQ(topics, (std::set<std::string>{"order.created", "order.updated", "product.deleted"}));
    // Each was made with a ping the listener answered, and nothing else.
    EXPECT_EQ(figure("NRRECEBIDO"), 3);
    EXPECT_EQ(figure("NRRECUSADO"), 0);
    // The secret is sealed in the store, never kept in the clear.
    EXPECT_EQ(text("SELECT DSSEGREDOCIFRADO FROM WSSINCWEBHOOK").find(storedSecret()), std::string::npos);

    shop_->clearCalls();
    subscribe();
    EXPECT_TRUE(webhookBatches().empty()) << "nothing to set right";

    // Disabled by the shop after failed deliveries, copied, one left at an
    // address the connector no longer uses, and another system's.
    shop_->setWebhookStatus(hooks[0]["id"].get<long long>(), "disabled");
    shop_->addWebhook({{"name", "pedweb order.created (0001)"}, {"topic", "order.created"},
                       {"delivery_url", deliveryUrl()}});
    shop_->addWebhook({{"name", "pedweb order.updated (0001)"}, {"topic", "order.updated"},
                       {"delivery_url", "https://antigo.exemplo/webhooks/0001"}});
    shop_->addWebhook({{"name", "Outro sistema"}, {"topic", "order.created"},
                       {"delivery_url", "https://outro.exemplo/webhooks/0001"}});
    shop_->clearCalls();
    subscribe();
    const auto batches = webhookBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].body["update"], Json::array({{{"id", hooks[0]["id"]}, {"secret", storedSecret()}, {"status", "active"}}}));
    EXPECT_EQ(batches[0].body["delete"].size(), 2u);
    EXPECT_TRUE(batches[0].body["create"].empty());
    hooks = shop_->webhooks();
    ASSERT_EQ(hooks.size(), 4u) << hooks.dump();
    for (const Json& hook : hooks) {
        EXPECT_EQ(hook["status"], "active");
        if (hook["name"] != "Outro sistema") {
            EXPECT_EQ(hook["delivery_url"], deliveryUrl());
        }
    }
    shop_->clearCalls();
    subscribe();
    EXPECT_TRUE(webhookBatches().empty());

    // A secret lost from the store is made again and given to the
    // subscriptions there, which then deliver under it.
    exec("DELETE FROM WSSINCWEBHOOK");
    subscribe();
    ASSERT_EQ(webhookBatches().size(), 1u);
    EXPECT_EQ(webhookBatches()[0].body["update"].size(), 3u);
    shop_->addOrder(order(5001, 1, true, "pix"));
    EXPECT_EQ(storedOrders(), 1);
}

TEST_F(WebhookTest, SignedDeliveryIsStoredAtOnceAndThePollStoresNothingMore) {
    subscribe();
    shop_->addOrder(order(7001, 1, true, "pix"));
    // Delivered as the order was placed, and answered once stored.
    ASSERT_EQ(shop_->deliveries().size(), 1u);
    EXPECT_EQ(shop_->deliveries()[0].status, 200) << shop_->deliveries()[0].body;
    EXPECT_EQ(storedOrders(), 1);
    EXPECT_EQ(text("SELECT CDCLIENTE FROM WSPEDIDO WHERE CDPEDEXTERNO = '7001'"), "000001");
    EXPECT_EQ(count("WSITEMPED"), 2);
    EXPECT_EQ(figure("NRGRAVADO"), 1);

    // The poll finds the same order and stores nothing again.
    const RunOutcome polled = runOnce();
    EXPECT_TRUE(polled.success) << polled.message;
    EXPECT_EQ(polled.counts.ordersPulled, 0);
    EXPECT_EQ(storedOrders(), 1);

    // An edit in the shop's admin reaches the store the same way.
    shop_->editOrder(7001, [](Json& o) { o["status"] = "cancelled"; });
    EXPECT_EQ(shop_->deliveries().back().status, 200);
    EXPECT_EQ(text("SELECT IDSITPEDIDO FROM WSPEDIDO WHERE CDPEDEXTERNO = '7001'"), "C");
    EXPECT_EQ(figure("NRGRAVADO"), 2);

    // An order the poll stored first: its delivery stores nothing more.
    for (const Json& hook : shop_->webhooks()) shop_->setWebhookStatus(hook["id"].get<long long>(), "paused");
    shop_->addOrder(order(7002, 2, true, "pix"));
    EXPECT_EQ(runOnce().counts.ordersPulled, 1);
    const Delivery late = FakeShop::send(signedDelivery(shop_->order(7002), "order.created"));
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(storedOrders(), 2);
    EXPECT_EQ(count("WSITEMPED"), 4);
}

TEST_F(WebhookTest, ForgedOrUnsignedDeliveriesAreRefusedAndLeaveNoOrder) {
    subscribe();
    const Json placed = order(8001, 1, true, "pix");
    const std::string body = placed.dump();
    const std::string right = webhookSignature(body, storedSecret());
    std::string altered = body;
    altered.replace(altered.find("33.00"), 5, "03.00");
    struct Case {
        const char* what;
        std::string signature, body;
    };
    const Case cases[] = {
        {"unsigned", "", body},
        {"signed with another secret", webhookSignature(body, "outro-segredo"), body},
        {"signature of another body", webhookSignature("{}", storedSecret()), body},
        {"body changed after signing", right, altered},
        {"signature cut short", right.substr(0, 43), body},
        {"signature in hex", sha256Hex(body), body},
        {"a ping's body with a wrong signature", "AAAA", "webhook_id=1"},
    };
    for (const Case& c : cases) {
        Delivery forged{deliveryUrl(), {{"X-WC-Webhook-Topic", "order.created"}}, c.body};
        if (!c.signature.empty()) forged.headers["X-WC-Webhook-Signature"] = c.signature;
        EXPECT_EQ(FakeShop::send(forged).status, 401) << c.what;
    }
    EXPECT_EQ(storedOrders(), 0);
    EXPECT_EQ(count("WSCLIEAUX"), 0);
    EXPECT_EQ(figure("NRRECUSADO"), static_cast<double>(std::size(cases)));

    // A web service that never subscribed, or a path naming none: no such address.
    EXPECT_EQ(FakeShop::send({base_ + "/webhooks/0002", {}, body}).status, 404);
    EXPECT_EQ(FakeShop::send({base_ + "/webhooks/../rpc", {}, body}).status, 404);
    EXPECT_EQ(FakeShop::send({base_ + "/rpc", {{"Content-Type", "application/json"}}, "{}"}).status, 404);
    // The right signature passes.
    EXPECT_EQ(FakeShop::send({deliveryUrl(), {{"X-WC-Webhook-Topic", "order.created"},
                                              {"X-WC-Webhook-Signature", right}}, body})
                  .status,
              200);
    EXPECT_EQ(storedOrders(), 1);
}

TEST_F(WebhookTest, ReplaysAndLateDeliveriesNeverTakeAnOrderBack) {
    subscribe();
    shop_->addOrder(order(9001, 1, true, "pix"));
    const Delivery created = shop_->deliveries().back();
    // Changed five seconds later in the shop's admin.
    shop_->setClock(5);
    shop_->editOrder(9001, [](Json& o) { o["status"] = "completed"; });
    const Delivery completed = shop_->deliveries().back();
    ASSERT_EQ(completed.status, 200);
    const std::string stamp = text("SELECT DTALTSITE FROM WSPEDIDO");

    // A change made in between, delivered after the newer one; the
    // creation and the last change delivered again.
    Json inBetween = Json::parse(created.body);
    inBetween["status"] = "on-hold";
    inBetween["total"] = "1.00";
    for (const Delivery& again : {signedDelivery(inBetween), created, completed}) {
        EXPECT_EQ(FakeShop::send(again).status, 200);
        EXPECT_EQ(storedOrders(), 1);
        EXPECT_EQ(text("SELECT DSSITSITE FROM WSPEDIDO"), "completed") << again.body;
        EXPECT_EQ(text("SELECT DTALTSITE FROM WSPEDIDO"), stamp);
        EXPECT_EQ(std::get<double>(db_->scalar("SELECT VRTOTALPED FROM WSPEDIDO")), 33.0);
    }
    EXPECT_EQ(count("WSITEMPED"), 2);
    EXPECT_EQ(figure("NRGRAVADO"), 2);
}

// Deliveries and a run's poll storing the same new orders at the same
// time: each order once, numbered once, and no error in the run.
TEST_F(WebhookTest, DeliveriesDuringAPollStoreEachOrderOnce) {
    subscribe();
    for (const Json& hook : shop_->webhooks()) shop_->setWebhookStatus(hook["id"].get<long long>(), "paused");
    std::vector<Delivery> held;
    for (int k = 0; k < 20; ++k) {
        shop_->addOrder(order(4000 + k, 1 + k % 5, true, "pix"));
        held.push_back(signedDelivery(shop_->order(4000 + k), "order.created"));
    }
    // Sent by several senders as the poll's page of orders goes out.
    std::mutex sendersMutex;
    std::vector<std::thread> senders;
    std::vector<std::vector<int>> answers(6);
    shop_->setFault([&](const ShopCall& call, int) -> std::optional<CannedReply> {
        std::lock_guard lock(sendersMutex);
        if (call.method == "GET" && call.route == "orders" && call.query.count("page") && senders.empty())
            for (std::size_t s = 0; s < answers.size(); ++s)
                senders.emplace_back([&, s] {
                    for (std::size_t k = 0; k < held.size(); ++k)
                        answers[s].push_back(FakeShop::send(held[(k + s * 3) % held.size()]).status);
                });
        return std::nullopt;
    });
    const RunOutcome polled = runOnce();
    {
        std::lock_guard lock(sendersMutex);
        for (auto& sender : senders) sender.join();
    }
    EXPECT_TRUE(polled.success) << polled.message << " " << text("SELECT MIN(DSERRO) FROM WSSINCERRO");
    for (const auto& each : answers)
        for (int status : each) EXPECT_EQ(status, 200);
    EXPECT_EQ(storedOrders(), 20);
    EXPECT_EQ(count("WSITEMPED"), 40);
    EXPECT_EQ(std::get<double>(db_->scalar("SELECT COUNT(DISTINCT NRPEDIDO) FROM WSPEDIDO")), 20);
}

TEST_F(WebhookTest, ProductDeletedInTheShopIsCreatedAgainOnTheNextRun) {
    ASSERT_TRUE(runOnce().success);
    subscribe();
    const std::string siteId = text("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = '000007'");
    shop_->removeProduct(std::stoll(siteId));
    EXPECT_EQ(shop_->deliveries().back().status, 200);
    EXPECT_TRUE(data::isNull(db_->scalar("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = '000007'")));

    shop_->clearCalls();
    const RunOutcome next = runOnce();
    EXPECT_TRUE(next.success) << next.message;
    EXPECT_EQ(shop_->products().size(), 250u);
    const std::string again = text("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = '000007'");
    EXPECT_FALSE(again.empty());
    EXPECT_NE(again, siteId);
    // No failed update on the way: the deletion was known before the run.
    for (const auto& call : posts()) EXPECT_EQ(call.updates, 0) << call.body.dump();

    shop_->clearCalls();
    EXPECT_TRUE(runOnce().success);
    EXPECT_TRUE(posts().empty());
}

// A shop taken at http:// off this machine (--allow-http) gets signed
// requests that never carry the consumer secret; the webhook secret would
// cross the network in the clear, so no subscription is made there.
TEST_F(WebhookTest, NoSecretIsSentToAShopInTheClear) {
    exec("UPDATE PEDIDOWEB SET DSWEBSERVICEURL = 'http://192.0.2.1:8080'");
    RunOptions o = options();
    o.transport.allowHttp = true;
    o.transport.timeoutSeconds = 1;
    std::ostringstream progress;
    EXPECT_EQ(subscribeAll(*db_, secrets_, o, base_, progress), 0);
    EXPECT_NE(progress.str().find("em claro"), std::string::npos) << progress.str();
    EXPECT_EQ(count("WSSINCWEBHOOK"), 0);
}

TEST_F(WebhookTest, DeliveriesOverTls) {
    const auto& certs = TestCertificates::shared();
    ListenOptions tls;
    tls.tlsCertFile = certs.certFile.string();
    tls.tlsKeyFile = certs.keyFile.string();
    listen(tls);
    subscribe();
    ASSERT_EQ(shop_->webhooks().size(), 3u);
    shop_->addOrder(order(6001, 1, true, "pix"));
    EXPECT_EQ(shop_->deliveries().back().status, 200);
    EXPECT_EQ(storedOrders(), 1);
    // Plain HTTP on the TLS address is no delivery.
    Delivery plain = signedDelivery(shop_->order(6001), "order.created");
    plain.url.replace(0, 5, "http");
    EXPECT_NE(FakeShop::send(plain).status, 200);
}

}  // namespace
}  // namespace pedweb::sync::testing
