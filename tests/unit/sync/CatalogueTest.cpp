// The catalogue on a shop that is not empty and that changes behind the
// connector: products already there, products and customers deleted in the
// shop's admin, photos sent by their shop id, site ids the store cannot hold.
#include <memory>
#include <set>

#include "SyncFixture.h"

namespace pedweb::sync::testing {
namespace {

// Product 3 has the SKU 01.02.0003, the key by which the tests match a product in the store to one
// in the shop.
std::string sku(int i) { return "01.02." + padded(i, 4); }

// Helpers that look at both ends of a sync: the shop ids the store has recorded for its products
// and customers, and what the simulated shop holds.
class CatalogueTest : public SyncTest {
  protected:
    std::string productId(int i) {
        return text("SELECT CDPRODEXTERNO FROM WSPRODUTO WHERE CDPRODUTO = ?", {padded(i, 6)});
    }
    std::string clientId(int i) {
        return text("SELECT CDCLIEEXTERNO FROM WSCLIENTE WHERE CDCLIENTE = ?", {padded(i, 6)});
    }
    // A set drops repeats, so when its size equals the number of products, no SKU is in the shop
    // twice. A product without a SKU counts as an empty string.
    std::set<std::string> skusInShop() {
        std::set<std::string> skus;
        for (const Json& p : shop_->products()) skus.insert(p.value("sku", std::string()));
        return skus;
    }
    // Counts the whole table rather than one run, so a test with several runs compares the count
    // before and after.
    double notices() { return count("WSSINCERRO WHERE IDNIVEL = 'A'"); }
};

TEST_F(CatalogueTest, ProductsAlreadyInTheShopAreLinkedNotCreatedAgain) {
    // Maps a product's number in the store to the id the shop gave it.
    std::map<int, long long> existing;
    // Puts products 7, 14 and so on up to 140 in the shop beforehand. Every third is a draft, so
    // drafts have to be found as well as published products.
    for (int i = 1; i <= 20; ++i)
        existing[i * 7] = shop_->addProduct({{"sku", sku(i * 7)},
                                             {"name", "Feito no painel"},
                                             {"status", i % 3 == 0 ? "draft" : "publish"}});
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    EXPECT_EQ(run.counts.errors, 0);
    // The 20 products already there are taken over and the other 230 created, which makes 250 with
    // no SKU repeated.
    EXPECT_EQ(shop_->products().size(), 250u);
    EXPECT_EQ(skusInShop().size(), 250u);
    for (const auto& [i, id] : existing) {
        EXPECT_EQ(productId(i), std::to_string(id)) << i;
        const Json p = shop_->product(id);
        // The store's data replaces what was typed in the shop, and drafts end up published.
        EXPECT_EQ(p["name"], "Produto " + padded(i, 6));
        EXPECT_EQ(p["status"], "publish");
    }
    // With nothing changed since, a second run must send no POST at all.
    shop_->clearCalls();
    EXPECT_TRUE(runOnce().success);
    EXPECT_TRUE(posts().empty());
}

// When the search finds nothing, the connector tries to create the product and the shop refuses
// the repeated SKU. The id named in that refusal must become the link.
TEST_F(CatalogueTest, DuplicatedSkuAnswerLinksTheProductItNames) {
    const long long id = shop_->addProduct({{"sku", sku(3)}, {"name", "Rascunho"}, {"status", "draft"}});
    // The SKU search misses it (a shop whose search index lags behind).
    shop_->setFault([](const ShopCall& call, int) -> std::optional<CannedReply> {
        // Only product searches by SKU get this empty page. Returning nullopt lets each other call
        // reach the simulated shop, including the create that it refuses.
        if (call.method == "GET" && call.route == "products" && call.query.count("sku"))
            return CannedReply{200, "[]", {{"X-WP-Total", "0"}, {"X-WP-TotalPages", "0"}}};
        return std::nullopt;
    });
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    EXPECT_EQ(productId(3), std::to_string(id));
    EXPECT_EQ(shop_->product(id)["status"], "publish");
    // Still 250, so the draft was updated and no second product was made beside it.
    EXPECT_EQ(shop_->products().size(), 250u);
}

TEST_F(CatalogueTest, ProductDeletedInTheShopIsRelinkedOrCreatedAgainInTheSameRun) {
    struct Case {
        const char* name;
        bool remadeInShop;  // the admin made a new product with the same SKU
    };
    // The cases share one store and shop, so the second starts from what the first left behind,
    // including its price rise.
    for (const Case c : {Case{"recriado", false}, Case{"refeito no painel", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnce().success);
        const std::string old = productId(5);
        shop_->removeProduct(std::stoll(old));
        const long long remade = c.remadeInShop ? shop_->addProduct({{"sku", sku(5)}, {"name", "x"}}) : 0;
        // The new price gives the run a reason to send product 5, which is how it meets the id the
        // shop no longer has.
        exec("UPDATE ITEPRECOBASE SET VRITEPREBASE = VRITEPREBASE + 1 WHERE CDPRODUTO = '000005'");
        const double noticesBefore = notices();
        const RunOutcome run = runOnce();
        EXPECT_TRUE(run.success) << run.message;
        const std::string now = productId(5);
        ASSERT_FALSE(now.empty());
        EXPECT_NE(now, old);
        // If the admin made the product again, the link must go to that one and not to a third.
        if (c.remadeInShop) {
            EXPECT_EQ(now, std::to_string(remade));
        }
        // The price was 15.00 before the loop and each case adds 1: 16.00 after the first case,
        // 17.00 after the second.
        EXPECT_EQ(shop_->product(std::stoll(now))["regular_price"], c.remadeInShop ? "17.00" : "16.00");
        EXPECT_EQ(notices() - noticesBefore, 1);
        EXPECT_EQ(skusInShop().size(), 250u);
        EXPECT_EQ(shop_->products().size(), 250u);
        // The new link must be settled: another run finds nothing left to send.
        shop_->clearCalls();
        const RunOutcome next = runOnce();
        EXPECT_TRUE(next.success) << next.message;
        EXPECT_TRUE(posts().empty());
    }
}

TEST_F(CatalogueTest, CustomerDeletedInTheShopIsCreatedAgainWithItsPassword) {
    ASSERT_TRUE(runOnce().success);
    const std::string old = clientId(3);
    shop_->removeCustomer(std::stoll(old));
    // A changed name makes the next run send customer 3, whose account is gone from the shop.
    exec("UPDATE CLIENTE SET NMRAZSOCCLIE = 'Cliente Renomeado' WHERE CDCLIENTE = '000003'");
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    // An absolute count works here because the first run is expected to leave no notices.
    EXPECT_EQ(notices(), 1);
    const std::string now = clientId(3);
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now, old);
    const Json customers = shop_->customers();
    // The new account takes the place of the removed one, so the total is 40 again.
    EXPECT_EQ(customers.size(), 40u);
    bool found = false;
    for (const Json& c : customers)
        if (std::to_string(c["id"].get<long long>()) == now) {
            found = true;
            // The new account has to be given its password again, not just the changed name. The
            // name is split at the space: Cliente and Renomeado.
            EXPECT_EQ(c["password"], "senha-000003");
            EXPECT_EQ(c["first_name"], "Cliente");
            EXPECT_EQ(c["last_name"], "Renomeado");
        }
    EXPECT_TRUE(found);
    shop_->clearCalls();
    EXPECT_TRUE(runOnce().success);
    EXPECT_TRUE(posts().empty());
}

TEST_F(CatalogueTest, PhotosTheShopHasAreSentByTheirIdAndOnlyNewOnesAreFetched) {
    ASSERT_TRUE(runOnce().success);
    // 250 products with 0, 1 or 2 photos by turns.
    EXPECT_EQ(shop_->downloads(), 84 * 1 + 83 * 2);
    const Json before = shop_->product(std::stoll(productId(4)));
    ASSERT_EQ(before["images"].size(), 1u);

    exec("INSERT INTO WSFOTO (NRSEQWEBSERVICE, CDPRODUTO, NRSEQPROD, DSLINKFOTO, IDFOTOPRINC)"
         " VALUES ('0001', '000004', '0009', 'https://fotos.exemplo/novo.jpg', 'N')");
    const int downloaded = shop_->downloads();
    shop_->clearCalls();
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(shop_->downloads() - downloaded, 1);
    ASSERT_EQ(posts().size(), 1u);
    const Json sent = posts()[0].body["update"][0]["images"];
    ASSERT_EQ(sent.size(), 2u);
    // A photo the shop has is sent as its id alone, without an address, so the shop has nothing to
    // fetch. Only the new one carries its source.
    EXPECT_EQ(sent[0], Json({{"id", before["images"][0]["id"]}}));
    EXPECT_EQ(sent[1], Json({{"src", "https://fotos.exemplo/novo.jpg"}}));
    const Json after = shop_->product(std::stoll(productId(4)));
    ASSERT_EQ(after["images"].size(), 2u);
    // The same image id as before shows that the first photo was kept and not uploaded again.
    EXPECT_EQ(after["images"][0]["id"], before["images"][0]["id"]);

    // A photo taken away leaves the product, and nothing is fetched.
    exec("DELETE FROM WSFOTO WHERE CDPRODUTO = '000005' AND IDFOTOPRINC = 'N'");
    ASSERT_TRUE(runOnce().success);
    // Measured from before the new photo was added, so 1 still means that the removal fetched
    // nothing.
    EXPECT_EQ(shop_->downloads() - downloaded, 1);
    const Json five = shop_->product(std::stoll(productId(5)));
    ASSERT_EQ(five["images"].size(), 1u);
    // The shop serves its own copy, so the remaining photo no longer points to the address it was
    // fetched from.
    EXPECT_EQ(five["images"][0]["src"].get<std::string>().find("fotos.exemplo"), std::string::npos);
}

TEST_F(CatalogueTest, PhotoGoneFromTheMediaLibraryIsFetchedAgain) {
    ASSERT_TRUE(runOnce().success);
    // A stored image id the shop no longer knows.
    exec("UPDATE WSSINCFOTO SET CDIMAGEMEXTERNO = '999999' WHERE CDPRODUTO = '000004'");
    // Adding a photo makes the run send product 4, and with it the stored id 999999 that the shop
    // will not accept.
    exec("INSERT INTO WSFOTO (NRSEQWEBSERVICE, CDPRODUTO, NRSEQPROD, DSLINKFOTO, IDFOTOPRINC)"
         " VALUES ('0001', '000004', '0009', 'https://fotos.exemplo/novo.jpg', 'N')");
    const int downloaded = shop_->downloads();
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    // Two downloads: the first photo again from its source, and the new one.
    EXPECT_EQ(shop_->downloads() - downloaded, 2);
    EXPECT_EQ(shop_->product(std::stoll(productId(4)))["images"].size(), 2u);
}

TEST_F(CatalogueTest, StockOfTheWebServicesBranchIsPublishedAndAChangeSendsOnlyIt) {
    exec("INSERT INTO FILIAL VALUES ('0002', 'Filial')");
    // Products 1 to 100 get as many units as their number, except 7, which gets 7.9 to show how a
    // fraction is treated.
    for (int i = 1; i <= 100; ++i)
        exec("INSERT INTO ESTOQUEPROD (CDFILIAL, CDPRODUTO, QTESTOQUE, DTULTALT) VALUES ('0001', ?, ?, ?)",
             {padded(i, 6), i == 7 ? 7.9 : double(i), data::DateTime::now()});
    exec("INSERT INTO ESTOQUEPROD (CDFILIAL, CDPRODUTO, QTESTOQUE, DTULTALT) VALUES ('0002', '000101', 5, ?)",
         {data::DateTime::now()});
    ASSERT_TRUE(runOnce().success);
    auto inShop = [&](int i) { return shop_->product(std::stoll(productId(i))); };
    EXPECT_EQ(inShop(3)["manage_stock"], true);
    EXPECT_EQ(inShop(3)["stock_quantity"], 3);
    EXPECT_EQ(inShop(7)["stock_quantity"], 7);  // whole units only
    // Another branch's stock is not this web service's; no row, no management.
    EXPECT_FALSE(inShop(101).contains("manage_stock"));
    EXPECT_FALSE(inShop(200).contains("manage_stock"));

    // Touches products 1 to 50. The codes are zero-padded to one width, so comparing them as text
    // gives the same order as comparing numbers.
    exec("UPDATE ESTOQUEPROD SET QTESTOQUE = QTESTOQUE + 10, DTULTALT = ? WHERE CDFILIAL = '0001'"
         " AND CDPRODUTO <= '000050'", {data::DateTime::now()});
    shop_->clearCalls();
    const RunOutcome run = runOnce();
    EXPECT_TRUE(run.success) << run.message;
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].creates, 0);
    // All 50 changed products travel as updates in a single POST, and the others stay out of it.
    ASSERT_EQ(sent[0].updates, 50);
    for (const Json& item : sent[0].body["update"]) {
        std::set<std::string> keys;
        for (const auto& [key, value] : item.items()) keys.insert(key);
        // The exact set of keys matters: a stock change must not send names, prices or photos
        // again.
        EXPECT_EQ(keys, (std::set<std::string>{"id", "manage_stock", "stock_quantity"}));
    }
    // 3 + 10 = 13 for a product in the changed range, while product 60 lies outside it and keeps
    // its 60.
    EXPECT_EQ(inShop(3)["stock_quantity"], 13);
    EXPECT_EQ(inShop(60)["stock_quantity"], 60);

    // The store keeps no stock for it any more: the shop stops managing it.
    exec("DELETE FROM ESTOQUEPROD WHERE CDPRODUTO = '000060'");
    ASSERT_TRUE(runOnce().success);
    // The field has to be sent as false here, since the shop was managing this stock. Product 101
    // never had it turned on, so there the key is absent.
    EXPECT_EQ(inShop(60)["manage_stock"], false);
    shop_->clearCalls();
    ASSERT_TRUE(runOnce().success);
    EXPECT_TRUE(posts().empty());
}

TEST_F(CatalogueTest, SiteIdLongerThanItsColumnRefusesThatObjectOnly) {
    // 25 characters, more than the column for the shop's id can take.
    const std::string longId = "1234567890123456789012345";
    // The first batch of products and of customers: the first object's id is
    // longer than the store keeps.
    auto answered = std::make_shared<std::set<std::string>>();
    // The set of routes is held by shared_ptr, so copies of this handler still agree on which
    // routes have been answered.
    shop_->setFault([longId, answered](const ShopCall& call, int) -> std::optional<CannedReply> {
        // insert reports false for a route seen before, so only the first POST to each route gets
        // the made-up answer and later ones go to the simulated shop. Other methods leave the
        // function before anything is recorded.
        if (call.method != "POST" || !answered->insert(call.route).second) return std::nullopt;
        Json answer = {{"create", Json::array()}, {"update", Json::array()}};
        // One entry per object sent, in order: the first gets the long id, the second 70001, the
        // third 70002 and so on.
        for (int i = 0; i < call.creates; ++i)
            answer["create"].push_back({{"id", i == 0 ? Json(longId) : Json(70000 + i)}});
        return CannedReply{200, answer.dump()};
    });
    const RunOutcome run = runOnce();
    EXPECT_FALSE(run.success);
    // One error for the product and one for the customer. They make the run unsuccessful, although
    // the rest of each batch is still linked.
    EXPECT_EQ(run.counts.errors, 2);
    // The long id must not be stored, not even cut short to fit.
    EXPECT_EQ(count("WSSINCESTADO WHERE CDEXTERNO = ?", {longId}), 0);
    struct Case {
        const char* unlinked;  // the object refused, stored without an id
        const char* object;
        const char* linked;  // the others of its kind, all stored
        double expected;
    };
    // All but one of each kind keep their link: 250 - 1 = 249 products and 40 - 1 = 39 customers.
    for (const Case c : {Case{"WSPRODUTO WHERE CDPRODUTO = '000001' AND CDPRODEXTERNO IS NULL",
                              "produto 000001", "WSPRODUTO WHERE CDPRODEXTERNO IS NOT NULL", 249},
                         Case{"WSCLIENTE WHERE CDCLIENTE = '000001' AND CDCLIEEXTERNO IS NULL",
                              "cliente 000001", "WSCLIENTE WHERE CDCLIEEXTERNO IS NOT NULL", 39}}) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(count(c.unlinked), 1);
        // Looks for an error that names this object. The space before the % ends the code, so a
        // longer one that starts the same way would not match.
        EXPECT_EQ(count("WSSINCERRO WHERE DSERRO LIKE '%mais longo%' AND DSOBJETO LIKE ?",
                        {std::string(c.object) + " %"}), 1);
        EXPECT_EQ(count(c.linked), c.expected);
    }
}

}  // namespace
}  // namespace pedweb::sync::testing
