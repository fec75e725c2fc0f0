// Received orders as a shop owner acts on them: the status letters, the
// start before which orders are history, the shop's own clock and zone, the
// buyer and the order's money, edits on the shop, guests, and the status
// set back on the shop once the ERP invoiced or cancelled an order.
#include "SyncFixture.h"
#include "sync/OrderSettings.h"

namespace pedweb::sync::testing {
namespace {

// Each test begins on a store that has already completed one run, with that run's calls wiped from
// the shop's record. Tests then place or edit orders on the fake shop, run the connector again and
// compare the tables with what the shop holds.
class OrderLifecycleTest : public SyncTest {
  protected:
    // Products and clients on the shop first, as in a real day.
    void SetUp() override {
        SyncTest::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on from
        // a half-prepared store.
        ASSERT_TRUE(runOnce().success);
        shop_->clearCalls();
    }
    std::string orderColumn(const std::string& column, long long siteId) {
        // A column name cannot be bound as a parameter, so it is joined into the SQL; the site id
        // is bound, as text.
        return text("SELECT " + column + " FROM WSPEDIDO WHERE CDPEDEXTERNO = ?", {std::to_string(siteId)});
    }
    std::string statusOf(long long siteId) { return orderColumn("IDSITPEDIDO", siteId); }
    std::string lastCutoff() { return lastOrderCutoff(*db_, "0001"); }
    int callsTo(const std::string& method, const std::string& route) {
        int n = 0;
        for (const auto& c : shop_->calls())
            if (c.method == method && c.route == route) ++n;
        return n;
    }
    // Moves a GMT timestamp by a number of seconds, negative for earlier. timegm and gmtime_r work
    // in UTC, so the zone of the test machine plays no part, and the day carries over: 00:30 moved
    // by -3600 becomes 23:30 of the day before. The fixed-width result sorts as text in order of
    // time, which the comparisons of starts and cutoffs rely on.
    static std::string gmtShifted(const std::string& gmt, long long seconds) {
        std::tm t{};
        strptime(gmt.c_str(), "%Y-%m-%dT%H:%M:%S", &t);
        const std::time_t at = timegm(&t) + seconds;
        gmtime_r(&at, &t);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &t);
        return buffer;
    }
};

TEST_F(OrderLifecycleTest, ShopStatusesGiveLettersThatSayWhatCanBeDone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pending", "A"},  {"on-hold", "A"},  {"processing", "P"}, {"completed", "P"},
        {"cancelled", "C"}, {"refunded", "C"}, {"failed", "C"},    {"checkout-draft", "A"}};
    long long id = 3000;
    // Ids follow the order of the list, from 3001 for pending to 3008 for checkout-draft. The
    // checking loop below restarts the counter and must walk the same list.
    for (const auto& [status, letter] : cases) {
        Json o = order(++id, 1, true, "pix");
        o["status"] = status;
        shop_->addOrder(o);
    }
    ASSERT_TRUE(runOnce().success);
    id = 3000;
    for (const auto& [status, letter] : cases) {
        EXPECT_EQ(statusOf(++id), letter) << status;
        EXPECT_EQ(orderColumn("DSSITSITE", id), status);
    }
    // Paid later: the waiting order becomes one to process.
    shop_->editOrder(3001, [](Json& o) { o["status"] = "processing"; });
    shop_->editOrder(3002, [](Json& o) { o["status"] = "processing"; });
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(statusOf(3001), "P");
    // The letter reaches the lines too: both items of the order that was on-hold must now carry P.
    EXPECT_EQ(count("WSITEMPED WHERE NRPEDIDO = ? AND IDSITITEMPED = 'P'", {orderColumn("NRPEDIDO", 3002)}), 2);
    // The mapping is the web service's own setting.
    saveStatusMap(*db_, "0001", "processing=A,*=P");
    // The new map names only processing and sends all other statuses to P. Order 3005, cancelled
    // until now, therefore becomes A, while 3001 stays P although pending gave A under the default
    // map. Both orders are edited so that the next run has a change to read.
    shop_->editOrder(3005, [](Json& o) { o["status"] = "processing"; });
    shop_->editOrder(3001, [](Json& o) { o["status"] = "pending"; });
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(statusOf(3005), "A");
    EXPECT_EQ(statusOf(3001), "P");
    // X is not accepted as a letter, and parse says so by throwing.
    EXPECT_THROW(StatusMap::parse("pending=X"), std::invalid_argument);
}

TEST_F(OrderLifecycleTest, FirstRunImportsNoHistoryAndTheStartIsKept) {
    // The run in SetUp already left a start and a log row. Both must go, or the next run would not
    // count as the first.
    exec("DELETE FROM WSSINCPEDIDO");
    exec("DELETE FROM WSSINCLOG");
    // 30 orders completed 170 to 200 days ago, and one placed now.
    const std::string now = shop_->nowGmt();
    // Order 2000+n was created 170+n days ago, so 2000 is the newest at 170 days and 2029 the
    // oldest at 199. The modified time, an hour after creation, is just as old.
    for (int n = 0; n < 30; ++n) {
        Json o = order(2000 + n, 1 + n, true, "pix");
        o["status"] = "completed";
        o["date_created_gmt"] = gmtShifted(now, -86400LL * (170 + n));
        o["date_modified_gmt"] = gmtShifted(now, -86400LL * (170 + n) + 3600);
        shop_->addOrder(o);
    }
    RunOptions first = options();
    // With no start given, the run has to choose one itself; the checks below expect the shop's
    // present time.
    first.since.reset();
    ASSERT_TRUE(runOnce(first).success);
    EXPECT_EQ(count("WSPEDIDO"), 0);
    const std::string start = text("SELECT DTINICIOGMT FROM WSSINCPEDIDO WHERE NRSEQWEBSERVICE = '0001'");
    // Five seconds either way allow for the time that passes between reading the shop's clock and
    // the run.
    EXPECT_GE(start, gmtShifted(now, -5));
    EXPECT_LE(start, gmtShifted(now, 5));
    // An old order touched on the shop later is still history, and an order
    // placed after the start arrives.
    shop_->editOrder(2005, [](Json& o) { o["customer_note"] = "nota nova"; });
    shop_->addOrder(order(2100, 1, true, "pix"));
    // Run again with no start in its options, so the one stored by the previous run has to be
    // used.
    ASSERT_TRUE(runOnce(first).success);
    EXPECT_EQ(count("WSPEDIDO"), 1);
    EXPECT_EQ(statusOf(2100), "P");
    // A start given on the first run: orders created from that date on.
    exec("DELETE FROM WSITEMPED");
    exec("DELETE FROM WSPEDENDERECO");
    exec("DELETE FROM WSPEDENCARGO");
    exec("DELETE FROM WSPEDIDO");
    // Without the start and the log the store is at its first run again, while the shop still
    // holds the 30 old orders and 2100.
    exec("DELETE FROM WSSINCPEDIDO");
    exec("DELETE FROM WSSINCLOG");
    RunOptions since = options();
    // Given in the ERP's zone (UTC-3): just after the 16th oldest order was placed.
    since.since = gmtShifted(now, -86400LL * 185 + 60 - 3 * 3600);
    ASSERT_TRUE(runOnce(since).success);
    // The start falls 60 seconds after the moment 185 days ago. Order 2015, created exactly 185
    // days ago, lies just before it and stays out; 2000 to 2014, at 170 to 184 days, come in,
    // which makes 15. Were the given time read as UTC, the start would fall three hours earlier
    // and 2015 would come in as a sixteenth. Order 2100 is recent and arrives as well, so the
    // count leaves it out.
    EXPECT_EQ(count("WSPEDIDO WHERE CDPEDEXTERNO <> '2100'"), 15);
    // Shown by --status.
    std::ostringstream status;
    writeStatus(*db_, status);
    EXPECT_NE(status.str().find("a partir de " + text("SELECT DTINICIOGMT FROM WSSINCPEDIDO")),
              std::string::npos)
        << status.str();
}

TEST_F(OrderLifecycleTest, ShopClockBehindAndAtUtcLosesNoOrderAndDatesAreInTheErpZone) {
    // The shop's clock 20 minutes behind this machine's, its zone at UTC;
    // the ERP in São Paulo (UTC-3).
    shop_->setClock(-20 * 60, 0);
    std::vector<long long> placed;
    // Two new orders before each of three runs: 4000 and 4001, 4010 and 4011, 4020 and 4021. One
    // lost at any of the cutoffs in between would show in the final count.
    for (int run = 0; run < 3; ++run) {
        for (int k = 0; k < 2; ++k) {
            const long long id = 4000 + run * 10 + k;
            Json o = order(id, 1 + k, true, "pix");
            // Placed in the gap: after this machine's last run, by the shop's clock.
            shop_->addOrder(o);
            placed.push_back(id);
        }
        ASSERT_TRUE(runOnce().success);
    }
    EXPECT_EQ(count("WSPEDIDO"), static_cast<double>(placed.size()));
    for (const long long id : placed) {
        const Json o = shop_->order(id);
        // The expected date starts from the shop's own copy of the order, so an order created at
        // 12:00 GMT must be stored as 09:00.
        const std::string expected = gmtShifted(o["date_created_gmt"].get<std::string>(), -3 * 3600);
        const data::Value stored = db_->scalar("SELECT DTPEDIDO FROM WSPEDIDO WHERE CDPEDEXTERNO = ?",
                                               {std::to_string(id)});
        // Checked before std::get, which would throw on a value of another type and hide which
        // order was wrong.
        ASSERT_TRUE(std::holds_alternative<data::DateTime>(stored)) << id;
        EXPECT_EQ(std::get<data::DateTime>(stored).toIso(), expected) << id;
    }
    // The cutoff is the shop's time, not this machine's.
    EXPECT_LE(lastCutoff(), shop_->nowGmt());
}

TEST_F(OrderLifecycleTest, OrderPlacedInTheClockGapIsFoundOnTheNextRun) {
    shop_->setClock(-20 * 60, 0);
    ASSERT_TRUE(runOnce().success);
    // By the shop's clock this order is some 20 minutes older than this machine's time at the
    // previous run. A cutoff taken from this machine would already lie past it, and the order
    // would never be asked for.
    shop_->addOrder(order(4500, 1, true, "pix"));
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(statusOf(4500), "P");
}

TEST_F(OrderLifecycleTest, CutoffAnEarlierVersionTookFromThisClockIsBroughtBackToTheShops) {
    // An upgraded store: its last cutoff is this machine's clock, 20 minutes
    // ahead of the shop's, and it has no start yet.
    shop_->setClock(-20 * 60, 0);
    exec("DELETE FROM WSSINCPEDIDO");
    // Shop time plus 20 minutes is this machine's time, so the stored cutoff lies in the shop's
    // future and the order added next is dated before it.
    exec("UPDATE WSSINCLOG SET DTCORTEGMT = ?", {gmtShifted(shop_->nowGmt(), 20 * 60)});
    shop_->addOrder(order(4600, 1, true, "pix"));
    ASSERT_TRUE(runOnce().success);
    // The order may arrive on either of the two runs; what counts is that it is there after the
    // second and that the cutoff is no longer ahead of the shop.
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(statusOf(4600), "P");
    EXPECT_LE(lastCutoff(), shop_->nowGmt());
}

TEST_F(OrderLifecycleTest, FirstTimeBuyerIsKeptWithAddressesFreightAndDiscount) {
    Json o = order(5100, 1, true, "pix");
    // The cpf comes with its punctuation, but the new buyer is looked up in WSCLIEAUX further down
    // by the digits alone, 52998224725.
    o["billing"] = {{"first_name", "Maria"},    {"last_name", "da Silva"},  {"company", ""},
                    {"email", "maria@exemplo.com.br"}, {"phone", "(11) 98888-7777"},
                    {"address_1", "Rua Augusta"}, {"number", "1500"},       {"address_2", "ap. 42"},
                    {"neighborhood", "Consolação"}, {"city", "São Paulo"},   {"state", "SP"},
                    {"postcode", "01304-001"},   {"country", "BR"},         {"cpf", "529.982.247-25"}};
    // This block has no number or neighborhood, so the values expected for the delivery address
    // can only come from the meta data below.
    o["shipping"] = {{"first_name", "João"},  {"last_name", "Souza"}, {"company", "Souza ME"},
                     {"address_1", "Av. Brasil"}, {"address_2", ""}, {"city", "Campinas"},
                     {"state", "SP"},          {"postcode", "13010-000"}, {"country", "BR"}};
    // The plugin's fields of the delivery address as the order's meta data.
    o["meta_data"] = {{{"key", "_shipping_number"}, {"value", "77"}},
                      {{"key", "_shipping_neighborhood"}, {"value", "Centro"}}};
    o["customer_note"] = "Entregar à tarde";
    o["shipping_lines"] = {{{"id", 91}, {"method_id", "correios-sedex"}, {"method_title", "SEDEX"}, {"total", "25.90"}}};
    o["fee_lines"] = {{{"id", 92}, {"name", "Embalagem para presente"}, {"total", "5.00"}}};
    o["shipping_total"] = "25.90";
    o["discount_total"] = "4.00";
    o["total"] = "59.90";
    shop_->addOrder(o);
    ASSERT_TRUE(runOnce().success);
    const std::string nr = orderColumn("NRPEDIDO", 5100);
    // C marks an order whose buyer matches no known client; the guests matched by e-mail in the
    // next test leave the column empty.
    EXPECT_EQ(orderColumn("IDPENDENCIA", 5100), "C");
    EXPECT_EQ(orderColumn("DSOBSCLIENTE", 5100), "Entregar à tarde");
    // std::get<double> also checks the type: an amount stored as text or left null would throw
    // instead of comparing.
    auto money = [&](const std::string& column) {
        return std::get<double>(db_->scalar("SELECT " + column + " FROM WSPEDIDO WHERE NRPEDIDO = ?", {nr}));
    };
    EXPECT_DOUBLE_EQ(money("VRFRETE"), 25.9);
    EXPECT_DOUBLE_EQ(money("VRDESCONTO"), 4);
    EXPECT_DOUBLE_EQ(money("VRTAXAS"), 5);
    EXPECT_DOUBLE_EQ(money("VRTOTALPED"), 59.9);
    // Kind C is the billing address and kind E the delivery address, two rows of the same order.
    auto address = [&](const std::string& kind, const std::string& column) {
        return text("SELECT " + column + " FROM WSPEDENDERECO WHERE NRPEDIDO = ? AND IDTPENDERECO = ?", {nr, kind});
    };
    EXPECT_EQ(address("C", "NMPESSOA"), "Maria");
    EXPECT_EQ(address("C", "NMSOBRENOME"), "da Silva");
    EXPECT_EQ(address("C", "DSEMAIL"), "maria@exemplo.com.br");
    EXPECT_EQ(address("C", "NRTELEFONE"), "(11) 98888-7777");
    EXPECT_EQ(address("C", "DSLOGRADOURO"), "Rua Augusta");
    EXPECT_EQ(address("C", "NRENDERECO"), "1500");
    EXPECT_EQ(address("C", "DSCOMPLEMENTO"), "ap. 42");
    EXPECT_EQ(address("C", "NMBAIRRO"), "Consolação");
    EXPECT_EQ(address("C", "NRCEP"), "01304-001");
    EXPECT_EQ(address("E", "NMEMPRESA"), "Souza ME");
    EXPECT_EQ(address("E", "NMCIDADE"), "Campinas");
    EXPECT_EQ(address("E", "NRENDERECO"), "77");
    EXPECT_EQ(address("E", "NMBAIRRO"), "Centro");
    // Freight and fees share one table and are told apart by type: F for the shipping line, T for
    // the fee.
    EXPECT_EQ(text("SELECT DSENCARGO FROM WSPEDENCARGO WHERE NRPEDIDO = ? AND IDTPENCARGO = 'F'", {nr}), "SEDEX");
    EXPECT_DOUBLE_EQ(std::get<double>(db_->scalar(
                         "SELECT VRENCARGO FROM WSPEDENCARGO WHERE NRPEDIDO = ? AND IDTPENCARGO = 'T'", {nr})),
                     5.0);
    // The new buyer shows beside the client list.
    EXPECT_EQ(text("SELECT NMCLIENTE FROM WSCLIEAUX WHERE CDCLIENTE = '52998224725'"), "Maria");
    EXPECT_EQ(text("SELECT DSEMAILCLIE FROM WSCLIEAUX WHERE CDCLIENTE = '52998224725'"), "maria@exemplo.com.br");
    // A known client does not.
    EXPECT_EQ(count("WSCLIEAUX"), 1);
}

TEST_F(OrderLifecycleTest, GuestWithoutDocumentIsMatchedByEmail) {
    // Stored with capitals while the order below has the same address in lower case, so the match
    // must ignore case.
    exec("UPDATE WSCLIENTE SET DSEMAILCLIE = 'Compras@Empresa.com.br' WHERE CDCLIENTE = '000007'");
    Json byAttached = order(5200, 1, false, "pix");
    // A customer_id of 0 is how the shop marks a guest. Replacing the whole billing block also
    // removes any document it held, which leaves the e-mail as the only key.
    byAttached["customer_id"] = 0;
    byAttached["billing"] = {{"first_name", "Guest"}, {"email", "compras@empresa.com.br"}};
    Json byMain = order(5201, 1, false, "pix");
    byMain["customer_id"] = 0;
    byMain["billing"] = {{"first_name", "Guest"}, {"email", "cliente12@exemplo.com.br"}};
    shop_->addOrder(byAttached);
    shop_->addOrder(byMain);
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(orderColumn("CDCLIENTE", 5200), "000007");
    EXPECT_EQ(orderColumn("CDCLIENTE", 5201), "000012");
    EXPECT_EQ(orderColumn("IDPENDENCIA", 5200), "");
}

TEST_F(OrderLifecycleTest, EditsOnTheShopAreFollowedUntilTheHostTakesOver) {
    Json o = order(5300, 1, true, "pix");
    o["status"] = "on-hold";
    // One line of 11.00 and freight of 10.00 make the total of 21.00. After the edit the lines
    // come to 33.00 and 30.00, and with the same freight the total is 73.00.
    o["line_items"] = {{{"id", 1}, {"sku", "01.02.0001"}, {"name", "Produto"}, {"quantity", 1}, {"price", 11}, {"total", "11.00"}}};
    o["shipping_lines"] = {{{"id", 9}, {"method_id", "flat_rate"}, {"method_title", "Fixo"}, {"total", "10.00"}}};
    o["shipping_total"] = "10.00";
    o["total"] = "21.00";
    shop_->addOrder(o);
    ASSERT_TRUE(runOnce().success);
    // Quantity 1 → 3 and a line added, in the shop's admin.
    shop_->editOrder(5300, [](Json& e) {
        e["line_items"][0]["quantity"] = 3;
        e["line_items"][0]["total"] = "33.00";
        e["line_items"].push_back({{"id", 2}, {"sku", "01.02.0005"}, {"name", "Outro"}, {"quantity", 2}, {"price", 15}, {"total", "30.00"}});
        e["total"] = "73.00";
    });
    ASSERT_TRUE(runOnce().success);
    const std::string nr = orderColumn("NRPEDIDO", 5300);
    EXPECT_EQ(count("WSITEMPED WHERE NRPEDIDO = ?", {nr}), 2);
    EXPECT_EQ(text("SELECT QTITEMPED FROM WSITEMPED WHERE NRPEDIDO = ? AND NRITEMPED = '001'", {nr}), "3");
    // The added line is tied to its product through the SKU 01.02.0005.
    EXPECT_EQ(text("SELECT CDPRODUTO FROM WSITEMPED WHERE NRPEDIDO = ? AND NRITEMPED = '002'", {nr}), "000005");
    const double lines = std::get<double>(db_->scalar("SELECT SUM(VRTOTALITEM) FROM WSITEMPED WHERE NRPEDIDO = ?", {nr}));
    const double freight = std::get<double>(db_->scalar("SELECT SUM(VRENCARGO) FROM WSPEDENCARGO WHERE NRPEDIDO = ?", {nr}));
    // The amounts are summed from the rows, so a leftover line or a freight row inserted twice
    // would break the equality: with the freight doubled the sum would be 83, not 73.
    EXPECT_DOUBLE_EQ(std::get<double>(db_->scalar("SELECT VRTOTALPED FROM WSPEDIDO WHERE NRPEDIDO = ?", {nr})),
                     lines + freight);
    EXPECT_EQ(statusOf(5300), "A");

    // Taken over by the host: a later edit is not applied but logged on the order.
    exec("UPDATE WSPEDIDO SET IDSITPEDIDO = 'I' WHERE NRPEDIDO = ?", {nr});
    // Both the status and a quantity change, so the checks below can tell that neither was
    // applied.
    shop_->editOrder(5300, [](Json& e) {
        e["status"] = "processing";
        e["line_items"][0]["quantity"] = 5;
    });
    const RunOutcome edited = runOnce();
    // The refused edit counts as an error of the run, although the order itself stays as it was.
    EXPECT_FALSE(edited.success);
    EXPECT_EQ(statusOf(5300), "I");
    EXPECT_EQ(text("SELECT QTITEMPED FROM WSITEMPED WHERE NRPEDIDO = ? AND NRITEMPED = '001'", {nr}), "3");
    const std::string logged = text("SELECT DSERRO FROM WSSINCERRO WHERE DSOBJETO = 'pedido do site 5300'");
    EXPECT_NE(logged.find("alterado na loja depois de assumido"), std::string::npos) << logged;
    // A cancellation still reaches it.
    shop_->editOrder(5300, [](Json& e) { e["status"] = "cancelled"; });
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(statusOf(5300), "C");
}

TEST_F(OrderLifecycleTest, InvoicedAndCancelledInTheErpReachTheShopOnce) {
    // Order 5402 is never touched in the ERP and must stay processing on the shop throughout.
    for (long long id : {5400, 5401, 5402}) shop_->addOrder(order(id, 1, true, "pix"));
    ASSERT_TRUE(runOnce().success);
    exec("UPDATE WSPEDIDO SET IDSITPEDIDO = 'F' WHERE CDPEDEXTERNO = '5400'");
    exec("UPDATE WSPEDIDO SET IDSITPEDIDO = 'C' WHERE CDPEDEXTERNO = '5401'");
    // The first status batch fails through all its attempts: logged, tried again.
    shop_->setFault([](const ShopCall& call, int n) -> std::optional<CannedReply> {
        if (call.route == "orders/batch" && n <= 5) return CannedReply{503, R"({"code":"down","message":"Fora do ar"})"};
        return std::nullopt;
    });
    EXPECT_FALSE(runOnce().success);
    // Nothing reached the shop, yet the ERP's letter has to survive the failed run: the shop still
    // says processing, which must not turn 5401 back into P.
    EXPECT_EQ(shop_->order(5400)["status"], "processing");
    EXPECT_EQ(statusOf(5401), "C");
    // Sent; the note's answer lost once, and the notes looked up, not sent twice.
    shop_->setFault([](const ShopCall& call, int n) -> std::optional<CannedReply> {
        if (call.method == "POST" && call.route == "orders/5400/notes" && n == 1)
            return CannedReply{502, "<html>Bad gateway</html>", {}, true};
        return std::nullopt;
    });
    RunOptions once = options();
    // A single attempt keeps this run from recovering by itself after the 502, so the next run has
    // to settle the note.
    once.transport.maxAttempts = 1;
    EXPECT_FALSE(runOnce(once).success);
    // The statuses went through in the same run whose note failed; the failure of one does not
    // hold back the other.
    EXPECT_EQ(shop_->order(5400)["status"], "completed");
    EXPECT_EQ(shop_->order(5401)["status"], "cancelled");
    EXPECT_EQ(shop_->order(5402)["status"], "processing");
    ASSERT_TRUE(runOnce().success);
    // One note and no more, even though the sending of it was reported as failed. The size is
    // asserted before the element is read.
    ASSERT_EQ(shop_->orderNotes(5400).size(), 1u);
    EXPECT_NE(shop_->orderNotes(5400)[0]["note"].get<std::string>().find("faturado"), std::string::npos);
    ASSERT_EQ(shop_->orderNotes(5401).size(), 1u);
    EXPECT_NE(shop_->orderNotes(5401)[0]["note"].get<std::string>().find("cancelado"), std::string::npos);
    // The ERP's statuses stand after the shop's changes come back.
    EXPECT_EQ(statusOf(5400), "F");
    EXPECT_EQ(statusOf(5401), "C");
    // From here only the calls of one more run are counted. It must send neither statuses nor
    // notes, since both orders were already dealt with.
    shop_->clearCalls();
    ASSERT_TRUE(runOnce().success);
    EXPECT_EQ(callsTo("POST", "orders/batch"), 0);
    EXPECT_EQ(callsTo("POST", "orders/5400/notes") + callsTo("POST", "orders/5401/notes"), 0);
    EXPECT_EQ(shop_->orderNotes(5400).size(), 1u);
}

TEST_F(OrderLifecycleTest, BadNumbersRefuseTheOrderAndTheOthersArrive) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
    };
    // Each case spoils one field of an otherwise good order. The text 1e309 is past the largest
    // double, about 1.8e308, and would read as infinity, while 1e15 is a finite number that is too
    // large for its column.
    const std::vector<Case> cases = {
        {"total inf", [](Json& o) { o["total"] = "inf"; }},
        {"preço -Infinity", [](Json& o) { o["line_items"][0]["price"] = "-Infinity"; }},
        {"total do item 1e309", [](Json& o) { o["line_items"][0]["total"] = "1e309"; }},
        {"frete NaN", [](Json& o) { o["shipping_total"] = "NaN"; }},
        {"quantidade -5", [](Json& o) { o["line_items"][1]["quantity"] = -5; }},
        {"total além da coluna", [](Json& o) { o["total"] = 1e15; }},
        {"desconto em texto", [](Json& o) { o["discount_total"] = "dez"; }},
    };
    long long id = 6100;
    for (const Case& c : cases) {
        Json o = order(++id, 1, true, "pix");
        c.spoil(o);
        shop_->addOrder(o);
    }
    shop_->addOrder(order(6199, 2, true, "pix"));
    const RunOutcome run = runOnce();
    // One error for each spoiled order, and order 6199, placed after them all, still arrives.
    EXPECT_EQ(run.counts.errors, static_cast<int>(cases.size()));
    EXPECT_EQ(count("WSPEDIDO"), 1);
    EXPECT_EQ(statusOf(6199), "P");
    id = 6100;
    // Ids are counted up again from 6101 in the same order as above, so each message is matched
    // with the case that caused it.
    for (const Case& c : cases) {
        const std::string logged =
            text("SELECT DSERRO FROM WSSINCERRO WHERE DSOBJETO = ?", {"pedido do site " + std::to_string(++id)});
        EXPECT_NE(logged.find("pedido recusado"), std::string::npos) << c.what << ": " << logged;
    }
    // These are the two lines of 6199; a refused order leaves no lines behind.
    EXPECT_EQ(count("WSITEMPED"), 2);
}

TEST_F(OrderLifecycleTest, TextsLongerThanTheirColumnsRefuseTheOrderNeverCut) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
    };
    // Each text is one past its limit. The item name has 199 letters and two ç, 201 characters but
    // 203 bytes in UTF-8; the e-mail has 89 letters and the 12 characters of @exemplo.com, 101 in
    // all.
    const std::vector<Case> cases = {
        {"item name of 201 characters", [](Json& o) { o["line_items"][0]["name"] = std::string(199, 'a') + "çç"; }},
        {"SKU of 21", [](Json& o) { o["line_items"][0]["sku"] = std::string(21, '1'); }},
        {"product id of 25 digits", [](Json& o) { o["line_items"][0]["product_id"] = std::string(25, '9'); }},
        {"e-mail of 101", [](Json& o) { o["billing"]["email"] = std::string(89, 'x') + "@exemplo.com"; }},
        {"payment method of 41", [](Json& o) { o["payment_method"] = std::string(41, 'p'); }},
        {"city of 101", [](Json& o) { o["shipping"] = {{"city", std::string(101, 'c')}}; }},
        {"note of 2001", [](Json& o) { o["customer_note"] = std::string(2001, 'n'); }},
    };
    long long id = 6200;
    for (const Case& c : cases) {
        Json o = order(++id, 1, true, "pix");
        c.spoil(o);
        shop_->addOrder(o);
    }
    // Order ids of 25 digits, as text and as a number: refused, and the run goes on.
    Json longId = order(1, 1, true, "pix");
    longId["id"] = std::string(25, '7');
    shop_->addOrder(longId);
    Json longNumber = order(2, 1, true, "pix");
    // Parsed from text because no integer literal can hold 25 digits. It does not fit in 64 bits
    // either, so the parser keeps it as a floating-point number.
    longNumber["id"] = Json::parse(std::string(25, '8'));
    shop_->addOrder(longNumber);
    // At the limit, in characters not bytes: kept whole.
    Json atLimit = order(6299, 2, true, "pix");
    // 198 letters and two ç are exactly 200 characters but 202 bytes, so a limit counted in bytes
    // would wrongly refuse this order.
    atLimit["line_items"][0]["name"] = std::string(198, 'a') + "çç";
    shop_->addOrder(atLimit);
    const RunOutcome run = runOnce();
    // Seven cases and the two long ids make nine errors.
    EXPECT_EQ(run.counts.errors, static_cast<int>(cases.size()) + 2);
    EXPECT_EQ(count("WSPEDIDO"), 1);
    // No order number is needed in the query, as only one order was stored.
    EXPECT_EQ(text("SELECT DSITEMSITE FROM WSITEMPED WHERE NRITEMPED = '001'"), std::string(198, 'a') + "çç");
    // The same nine must all be refusals that mention a limit, so an order turned away for some
    // other cause would not pass for one of them.
    EXPECT_EQ(count("WSSINCERRO WHERE DSERRO LIKE 'pedido recusado:%limite%'"),
              static_cast<double>(cases.size()) + 2);
}

}  // namespace
}  // namespace pedweb::sync::testing
