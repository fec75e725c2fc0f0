// The connector against the fake shop: what it sends, in which batches, what
// it stores, and how it behaves when the shop or the run fails.
#include <algorithm>
#include <set>
#include <thread>

#include "SyncFixture.h"
#include "sync/RunLock.h"

namespace pedweb::sync::testing {
namespace {

// The fixture has 250 products and 40 clients, so the first run makes four batches: 100, 100 and
// 50 products, then the 40 clients. The order matters to the checks, which go by index. The second
// run has to find nothing to send.
TEST_F(SyncTest, FirstRunPushesEverythingInBatchesAndSecondSendsNothing) {
    const RunOutcome first = runOnce();
    ASSERT_TRUE(first.success) << first.message;
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].route, "products/batch");
    EXPECT_EQ(sent[0].creates, 100);
    EXPECT_EQ(sent[1].creates, 100);
    EXPECT_EQ(sent[2].creates, 50);
    EXPECT_EQ(sent[3].route, "customers/batch");
    EXPECT_EQ(sent[3].creates, 40);
    EXPECT_EQ(first.counts.productsSent, 250);
    EXPECT_EQ(first.counts.clientsSent, 40);

    // The other half of a push: each row keeps the shop's id and is marked as done, which later
    // runs build on.
    EXPECT_EQ(count("WSPRODUTO WHERE IDATUALIZADO = 'S' AND CDPRODEXTERNO IS NOT NULL"
                    " AND DTULTATUPROD IS NOT NULL"), 250);
    EXPECT_EQ(count("WSCLIENTE WHERE IDATUALIZADO = 'S' AND CDCLIEEXTERNO IS NOT NULL"), 40);
    // What the site holds for one product: SKU from the tree code, price
    // table, promotion, descriptions, the main photo first.
    const std::string id = text("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = '000020'");
    // The shop gives a null value for an id it does not have, so the next line stops the test
    // before the fields are read.
    const Json p = shop_->product(std::stoll(id));
    ASSERT_TRUE(p.is_object()) << "no product " << id << " in the shop";
    EXPECT_EQ(p["sku"], "01.02.0020");
    EXPECT_EQ(p["regular_price"], "30.00");
    EXPECT_EQ(p["sale_price"], "29.00");
    EXPECT_EQ(p["date_on_sale_to"], "2099-12-31T23:59:00");
    EXPECT_EQ(p["short_description"], "Resumo 000020");
    EXPECT_EQ(p["description"], "Descrição longa 000020");
    ASSERT_EQ(p["images"].size(), 2u);
    // The picture addresses are taken from the request and not from the shop, because the shop
    // replaces each one with an address in its own media library.
    Json sentImages;
    for (const auto& c : sent)
        for (const Json& item : c.body.value("create", Json::array()))
            if (item.value("sku", std::string()) == "01.02.0020") sentImages = item.value("images", Json());
    ASSERT_EQ(sentImages.size(), 2u);
    // The picture numbered 2 comes first because it is the main one; the order sent follows that
    // and not the file numbers.
    EXPECT_EQ(sentImages[0]["src"], "https://fotos.exemplo/000020-2.jpg");
    // Passwords reach the shop, and the person's CPF travels with the customer.
    const Json customers = shop_->customers();
    ASSERT_EQ(customers.size(), 40u);
    // customers() returns the records as the shop holds them, password included, which its answers
    // over HTTP leave out.
    EXPECT_EQ(customers[0]["password"], "senha-000001");
    EXPECT_EQ(customers[0]["meta_data"][1]["value"], cpfOf(1));

    // Forgets the first run's requests, so that posts() below shows the second run alone.
    shop_->clearCalls();
    const RunOutcome second = runOnce();
    EXPECT_TRUE(second.success) << second.message;
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(second.counts.productsSent + second.counts.clientsSent, 0);
}

TEST_F(SyncTest, ChangeInThePriceTableSendsOneUpdate) {
    ASSERT_TRUE(runOnce().success);
    // Just the price table changes and WSPRODUTO is left alone, so the connector has to notice the
    // new price by itself.
    exec("UPDATE ITEPRECOBASE SET VRITEPREBASE = 99.9 WHERE CDPRODUTO = '000007'");
    shop_->clearCalls();
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].creates, 0);
    EXPECT_EQ(sent[0].updates, 1);
    const std::string id = text("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = '000007'");
    // 99.9 in the store travels as text with two decimals.
    EXPECT_EQ(shop_->product(std::stoll(id))["regular_price"], "99.90");
    EXPECT_EQ(shop_->products().size(), 250u);
}

TEST_F(SyncTest, DetachedProductBecomesDraftAndIsNeverDeleted) {
    ASSERT_TRUE(runOnce().success);
    // Read before the row is deleted, as the id could not be looked up there afterwards.
    const std::string id = text("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = '000003'");
    exec("DELETE FROM WSPRODUTO WHERE CDPRODUTO = '000003'");
    shop_->clearCalls();
    EXPECT_TRUE(runOnce().success);
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(shop_->product(std::stoll(id))["status"], "draft");
    // The product is still among the 250, so it was changed and not removed. The further run below
    // sends nothing, which shows that the draft state is remembered and not sent each time.
    EXPECT_EQ(shop_->products().size(), 250u);
    shop_->clearCalls();
    EXPECT_TRUE(runOnce().success);
    EXPECT_TRUE(posts().empty());
}

TEST_F(SyncTest, OrdersArriveOnceWithDefaultsAndMatchedClients) {
    ASSERT_TRUE(runOnce().success);
    // Orders 5001 to 5120, spread over the 40 clients, with the third argument alternating so that
    // both forms of an order are covered.
    for (int n = 1; n <= 120; ++n) shop_->addOrder(order(5000 + n, 1 + n % 40, n % 2 == 0, "pix"));
    shop_->clearCalls();
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    EXPECT_EQ(run.counts.ordersPulled, 120);
    int pages = 0;
    for (const auto& c : shop_->calls())
        if (c.route == "orders") ++pages;
    // 120 orders at 100 a page take two requests.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(count("WSPEDIDO"), 120);
    EXPECT_EQ(count("WSITEMPED"), 240);
    EXPECT_EQ(count("WSPEDIDO WHERE CDCLIENTE IS NOT NULL AND IDPENDENCIA IS NULL"), 120);
    EXPECT_EQ(count("WSPEDIDO WHERE CDFILIAL = '0001' AND CDVENDEDOR = '0007' AND CDTIPOOPERWEB = '05'"
                    " AND CDPRECOBASE = '01' AND CDOPERADOR = 'SITE' AND CDMODPGTO = '00001'"
                    " AND IDTIPOPEDIDOWEB = '1' AND IDSITPEDIDO = 'P'"), 120);
    // Order 5003 has n = 3 and so client 1 + 3 % 40 = 4, and 5004 has client 5. One n is odd and
    // the other even, so a client is matched in both forms of the order.
    EXPECT_EQ(text("SELECT CDCLIENTE FROM WSPEDIDO WHERE CDPEDEXTERNO = '5003'"), "000004");
    EXPECT_EQ(text("SELECT CDCLIENTE FROM WSPEDIDO WHERE CDPEDEXTERNO = '5004'"), "000005");
    EXPECT_EQ(count("WSITEMPED WHERE CDPRODUTO = '000002' AND QTITEMPED = 2"), 120);

    // A later run reads again only what changed; a cancelled order is updated.
    Json cancelled = order(5010, 11, true, "pix");
    cancelled["status"] = "cancelled";
    // An id the shop already has replaces the stored order. Client 11 is what the loop gave for n
    // = 10, so the status is the change that counts.
    shop_->addOrder(cancelled);
    const RunOutcome again = runOnce();
    EXPECT_TRUE(again.success) << again.message;
    EXPECT_EQ(count("WSPEDIDO"), 120);
    EXPECT_EQ(text("SELECT IDSITPEDIDO FROM WSPEDIDO WHERE CDPEDEXTERNO = '5010'"), "C");
    // The cancellation reaches both items of the order as well as its header.
    EXPECT_EQ(count("WSITEMPED WHERE IDSITITEMPED = 'C'"), 2);
}

TEST_F(SyncTest, OrderWithUnknownClientOrModeIsStoredAndFlagged) {
    // Each of the three orders has one thing wrong, so each flag can be traced to its cause: C for
    // the client, M for the payment mode, P for a product.
    Json stranger = order(7001, 1, true, "pix");
    stranger["billing"]["cpf"] = "52998224725";
    shop_->addOrder(stranger);
    shop_->addOrder(order(7002, 2, true, "cheque"));
    Json noProduct = order(7003, 3, true, "pix");
    noProduct["line_items"][0]["sku"] = "99.99.9999";
    shop_->addOrder(noProduct);
    // A flagged order counts as stored, so the run is still a success.
    EXPECT_TRUE(runOnce().success);
    EXPECT_EQ(text("SELECT IDPENDENCIA FROM WSPEDIDO WHERE CDPEDEXTERNO = '7001'"), "C");
    EXPECT_EQ(text("SELECT CDCLIENTE FROM WSPEDIDO WHERE CDPEDEXTERNO = '7001'"), "");
    EXPECT_EQ(text("SELECT IDPENDENCIA FROM WSPEDIDO WHERE CDPEDEXTERNO = '7002'"), "M");
    // The record's default payment mode stands in, the shop's own is kept.
    EXPECT_EQ(text("SELECT CDMODPGTO FROM WSPEDIDO WHERE CDPEDEXTERNO = '7002'"), "00009");
    EXPECT_EQ(text("SELECT CDMODEXTERNO FROM WSPEDIDO WHERE CDPEDEXTERNO = '7002'"), "cheque");
    EXPECT_EQ(text("SELECT IDPENDENCIA FROM WSPEDIDO WHERE CDPEDEXTERNO = '7003'"), "P");
    // Two items for each of the three orders: the item with the unknown SKU is kept too.
    EXPECT_EQ(count("WSITEMPED"), 6);
}

TEST_F(SyncTest, TooManyRequestsWaitsAsTheShopAsks) {
    // Answers just the first batch with 429 and does not apply it, so the repeated batch is the
    // one that creates the products.
    shop_->setFault([](const ShopCall& call, int n) -> std::optional<CannedReply> {
        if (call.route == "products/batch" && n == 1)
            return CannedReply{429, R"({"code":"too_many","message":"Slow down","data":{"status":429}})",
                               {{"Retry-After", "3"}}};
        return std::nullopt;
    });
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    ASSERT_FALSE(waits_.empty());
    // The first pause equals the Retry-After header, and not a delay of the connector's own
    // choosing.
    EXPECT_EQ(waits_[0], std::chrono::seconds(3));
    EXPECT_EQ(shop_->products().size(), 250u);
}

TEST_F(SyncTest, ShopThatDoesNotAnswerInTimeIsAskedAgainWithoutDuplicates) {
    shop_->setFault([](const ShopCall& call, int n) -> std::optional<CannedReply> {
        // The first batch is kept past the client's limit, then applied.
        if (call.route == "products/batch" && n == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return std::nullopt;
    });
    RunOptions o = options();
    // The hook holds the batch for 1.5 s, so a limit of 1 s makes the client give up while the
    // shop still goes on to apply it.
    o.transport.timeoutSeconds = 1;
    const RunOutcome run = runOnce(o);
    EXPECT_TRUE(run.success) << run.message;
    // The repeated request meets products that may already exist. The total shows that none was
    // doubled, and the next check that the store's rows were marked as done all the same.
    EXPECT_EQ(shop_->products().size(), 250u);
    EXPECT_EQ(count("WSPRODUTO WHERE IDATUALIZADO = 'S'"), 250);
}

TEST_F(SyncTest, LongItemNamesRefuseTheOrderInsteadOfBeingCut) {
    Json o = order(4001, 1, true, "pix");
    // 199 letters and two "ç" are 201 characters but 203 bytes in UTF-8. The message must say 201,
    // so the length is counted in characters.
    std::string name(199, 'a');
    name += "çç";
    o["line_items"][0]["name"] = name;
    shop_->addOrder(o);
    EXPECT_FALSE(runOnce().success);
    // No header row either: the order is refused as a whole.
    EXPECT_EQ(count("WSPEDIDO"), 0);
    EXPECT_NE(text("SELECT DSERRO FROM WSSINCERRO").find("nome do item 1 com 201 caracteres"), std::string::npos);
}

TEST_F(SyncTest, WrongSecretStopsWithAClearErrorAndChangesNothing) {
    exec("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ?", {secrets_.seal("cs_errado", "PEDIDOWEB.DSSENHACIFRADA")});
    shop_->addOrder(order(9001, 1, true, "pix"));
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("401"), std::string::npos) << run.message;
    // One request and no more: a 401 is neither repeated nor followed by calls to other routes.
    EXPECT_EQ(shop_->calls().size(), 1u);
    EXPECT_EQ(count("WSPRODUTO WHERE IDATUALIZADO = 'S' OR CDPRODEXTERNO IS NOT NULL"), 0);
    EXPECT_EQ(count("WSPEDIDO"), 0);
    EXPECT_EQ(count("WSSINCESTADO"), 0);
    EXPECT_EQ(text("SELECT IDRESULTADO FROM WSSINCLOG"), "F");
    // The logged error has to explain the cause in words and must not contain the secret itself.
    const std::string logged = text("SELECT DSERRO FROM WSSINCERRO");
    EXPECT_NE(logged.find("chave ou o segredo"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("cs_errado"), std::string::npos);
    EXPECT_TRUE(shop_->products().empty());
}

TEST_F(SyncTest, KeyWithoutWritePermissionStopsAtTheFirstBatchAndChangesNothing) {
    // Reading works and each POST is refused, as with a key that has read permission only. The run
    // therefore fails at its first batch and not at its first request.
    shop_->setFault([](const ShopCall& call, int) -> std::optional<CannedReply> {
        if (call.method == "POST")
            return CannedReply{401, R"({"code":"woocommerce_rest_cannot_create","message":"Sorry, you are not allowed to create resources.","data":{"status":401}})"};
        return std::nullopt;
    });
    shop_->addOrder(order(9001, 1, true, "pix"));
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("not allowed to create"), std::string::npos) << run.message;
    EXPECT_EQ(count("WSSINCESTADO"), 0);
    // The order was waiting in the shop, so 0 here shows that the run stopped before it stored
    // any.
    EXPECT_EQ(count("WSPEDIDO"), 0);
    EXPECT_EQ(count("WSPRODUTO WHERE IDATUALIZADO = 'S'"), 0);
}

TEST_F(SyncTest, ServerErrorOnOneBatchKeepsTheOthersAndRerunCompletes) {
    // The second batch uses up its attempts within calls 2 to 6, while the first and third get
    // through: 100 + 50 = 150 products sent.
    shop_->setFault([](const ShopCall& call, int n) -> std::optional<CannedReply> {
        if (call.route == "products/batch" && n >= 2 && n <= 6)
            return CannedReply{500, R"({"code":"internal","message":"Erro interno"})"};
        return std::nullopt;
    });
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.counts.productsSent, 150);
    // One error row for each product of the failed batch, not one for the batch.
    EXPECT_EQ(count("WSSINCERRO"), 100);
    EXPECT_EQ(count("WSPRODUTO WHERE CDPRODEXTERNO IS NULL"), 100);
    // An empty hook gives the shop its normal behaviour back for the rerun.
    shop_->setFault(nullptr);
    const RunOutcome rerun = runOnce();
    EXPECT_TRUE(rerun.success) << rerun.message;
    EXPECT_EQ(shop_->products().size(), 250u);
}

TEST_F(SyncTest, BatchAppliedButAnsweredWithAnErrorIsNotCreatedTwice) {
    // The last field of the reply makes the shop apply the batch before it sends the 502, so the
    // connector is told of a failure that did not happen.
    shop_->setFault([](const ShopCall& call, int n) -> std::optional<CannedReply> {
        if (call.route == "products/batch" && n == 1)
            return CannedReply{502, "<html>Bad gateway</html>", {}, true};
        return std::nullopt;
    });
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    EXPECT_EQ(shop_->products().size(), 250u);
    // The total alone would not notice one product doubled and another lost; 250 different SKUs
    // rule that out.
    std::set<std::string> skus;
    for (const Json& p : shop_->products()) skus.insert(p["sku"].get<std::string>());
    EXPECT_EQ(skus.size(), 250u);
    EXPECT_EQ(count("WSPRODUTO WHERE IDATUALIZADO = 'S'"), 250);
}

TEST_F(SyncTest, MalformedReplyStopsThePullAndRerunStoresEachOrderOnce) {
    for (int n = 1; n <= 120; ++n) shop_->addOrder(order(6000 + n, 1 + n % 40, true, "pix"));
    shop_->setFault([](const ShopCall& call, int) -> std::optional<CannedReply> {
        // Page 2 is answered with status 200 and JSON that breaks off in the middle, so the fault
        // can be found only by parsing it.
        if (call.route == "orders" && call.query.count("page") && call.query.at("page") == "2")
            return CannedReply{200, R"([{"id": 6101, "status": )"};
        return std::nullopt;
    });
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    // The first page, 100 orders, was stored before the second one failed, and it stays.
    EXPECT_EQ(count("WSPEDIDO"), 100);
    EXPECT_NE(text("SELECT DSERRO FROM WSSINCERRO").find("JSON"), std::string::npos);
    shop_->setFault(nullptr);
    EXPECT_TRUE(runOnce().success);
    // The rerun adds the 20 missing orders and does not store the first 100 again.
    EXPECT_EQ(count("WSPEDIDO"), 120);
    EXPECT_EQ(count("WSITEMPED"), 240);
}

TEST_F(SyncTest, OneConnectorPerWebServiceAtATime) {
    // A connection of its own, so that the lock is held by another party as far as the run is
    // concerned.
    auto other = sql::openConnection(store_->url());
    auto held = RunLock::tryAcquire(*other, "0001", 900);
    ASSERT_TRUE(held);
    const RunOutcome run = runOnce();
    // busy tells this case apart from a run that failed, and no request has gone to the shop by
    // then.
    EXPECT_TRUE(run.busy);
    EXPECT_FALSE(run.success);
    EXPECT_TRUE(shop_->calls().empty());
    // Dropping the lock object releases the lock, which the run on the next line needs.
    held.reset();
    EXPECT_TRUE(runOnce().success);
}

TEST_F(SyncTest, PlainHttpIsRefusedBeyondLoopback) {
    exec("UPDATE PEDIDOWEB SET DSWEBSERVICEURL = 'http://loja.exemplo.com.br'");
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("http://"), std::string::npos) << run.message;
}

TEST_F(SyncTest, ShopOutOfReachStopsTheRunWithOneClearError) {
    // The port has to be read before the shop is destroyed. Nothing listens on it afterwards, so
    // connections are refused.
    const int closedPort = shop_->port();
    shop_.reset();
    exec("UPDATE PEDIDOWEB SET DSWEBSERVICEURL = ?", {"https://127.0.0.1:" + std::to_string(closedPort)});
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("não foi possível conectar"), std::string::npos) << run.message;
    // One error for the whole run, not one for each of the 250 products. The limit on the waits
    // below shows that the attempts come to an end.
    EXPECT_EQ(count("WSSINCERRO"), 1);
    EXPECT_EQ(count("WSSINCESTADO"), 0);
    EXPECT_LE(waits_.size(), 5u);
}

TEST_F(SyncTest, UnknownCertificateIsRefused) {
    RunOptions o = options();
    // Without the test authority's file the client has nothing that vouches for the shop's
    // certificate.
    o.transport.caFile.clear();
    const RunOutcome run = runOnce(o);
    EXPECT_FALSE(run.success);
    EXPECT_NE(run.message.find("certificado"), std::string::npos) << run.message;
    EXPECT_TRUE(shop_->products().empty());
}

// Has the fixture start its shop over plain HTTP, which the connector accepts here because the
// address is a loopback one.
class PlainHttpSyncTest : public SyncTest {
  protected:
    FakeShop::Transport transport() const override { return FakeShop::Transport::Http; }
};

TEST_F(PlainHttpSyncTest, LoopbackShopOverHttpGetsSignedRequests) {
    shop_->addOrder(order(8001, 1, true, "pix"));
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    EXPECT_EQ(shop_->products().size(), 250u);
    EXPECT_EQ(count("WSPEDIDO"), 1);
    // Over HTTP the secret is never sent but goes into each request's signature, so a wrong one
    // makes the shop compute another signature and answer 401.
    exec("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ?", {secrets_.seal("cs_errado", "PEDIDOWEB.DSSENHACIFRADA")});
    exec("UPDATE WSPRODUTO SET IDATUALIZADO = 'N'");
    EXPECT_FALSE(runOnce().success);
}

}  // namespace
}  // namespace pedweb::sync::testing
