// The demo data a new embedded store starts with.
#include "StoreFixture.h"
#include "adapters/http/JsonCodec.h"
#include "store/DocumentNumbers.h"
#include "store/Schema.h"

namespace pedweb::server::testing {
namespace {

TEST_F(StoreTest, ClientsHaveValidNumbersAndOneIsShared) {
    const auto clients = read(remote::GetCliente, {text("T")});  // active ones
    EXPECT_GT(count("CLIENTE"), clients.rows.size());
    EXPECT_GE(count("CLIENTE"), 190);
    auto db = pool_->acquire();
    auto all = db->prepare("SELECT NRINSJURCLIE, IDTPIJURCLIE FROM CLIENTE");
    while (all->step()) {
        const std::string number(all->text(0));
        EXPECT_TRUE(store::validDocument(number)) << number;
        EXPECT_EQ(number.size(), all->text(1) == "J" ? 14u : 11u) << number;
    }
    EXPECT_EQ(
        count("(SELECT NRINSJURCLIE FROM CLIENTE WHERE IDCLIEATIV = 'S' GROUP BY NRINSJURCLIE "
              "HAVING COUNT(*) = 2) AS SHARED"),
        1);
}

TEST_F(StoreTest, MasterDataCoversTheLookups) {
    EXPECT_EQ(count("PRODUTO"), 500);
    EXPECT_GT(count("ITEPRECOBASE WHERE VRTOTALPROMO IS NOT NULL"), 0);
    EXPECT_EQ(count("PRECOBASE"), 2);
    // Some operation types are outside the host's operation-type filter.
    EXPECT_LT(count("TIPOOPERAC WHERE IDENTRSAIDOP = 'S' AND IDORIGDESTOP IN ('C', 'L')"),
              count("TIPOOPERAC"));
    EXPECT_EQ(count("PEDIDOWEB"), 2);
    EXPECT_GT(count("WSITEMPED"), 0);
    EXPECT_GT(count("WSFOTO"), 0);
}

// The parameter records' default codes are not constrained by the schema:
// each one the seed fills must name a master row, or the demo screen shows
// a blank description and refuses the record on its next post.
TEST_F(StoreTest, ParameterDefaultsNameExistingMasterRows) {
    struct Default {
        const char* column;
        const char* master;
        const char* key;
    };
    const Default defaults[] = {
        {"CDFILIAL", "FILIAL", "CDFILIAL"},         {"CDVENDEDOR", "VENDEDOR", "CDVENDEDOR"},
        {"CDMODPGTO", "MODPGTO", "CDMODPGTO"},      {"CDPRECOBASE", "PRECOBASE", "CDPRECOBASE"},
        {"CDOPERADOR", "OPERADOR", "CDOPERADOR"},   {"CDTIPOOPERWEB", "TIPOOPERAC", "CDTIPOOPER"},
    };
    for (const Default& d : defaults) {
        const std::string column = d.column;
        EXPECT_EQ(count("PEDIDOWEB P WHERE P." + column + " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " +
                        d.master + " M WHERE M." + d.key + " = P." + column + ")"),
                  0)
            << column;
        EXPECT_GT(count("PEDIDOWEB WHERE " + column + " IS NOT NULL"), 0) << column << " never set";
    }
}

// A promotion is a lower price for a while: never above the base price,
// and always with its period.
TEST_F(StoreTest, PromotionsAreBelowTheBasePriceWithinTheirPeriod) {
    EXPECT_GT(count("ITEPRECOBASE WHERE VRTOTALPROMO IS NOT NULL"), 0);
    EXPECT_EQ(count("ITEPRECOBASE WHERE VRTOTALPROMO IS NOT NULL AND (VRTOTALPROMO >= VRITEPREBASE "
                    "OR VRTOTALPROMO <= 0 OR DTINIPROMO IS NULL OR DTFINPROMO IS NULL "
                    "OR DTFINPROMO < DTINIPROMO)"),
              0);
}

TEST(Seed, IsDeterministicAndMigrationsRunOnce) {
    std::vector<std::string> dumps;
    for (int i = 0; i < 2; ++i) {
        {
            pedweb::testing::ScratchDatabase store(tempPath("." + std::to_string(i) + ".db"));
            auto db = sql::openConnection(store.url());
            EXPECT_TRUE(store::prepareStore(*db, testSecrets(), true));
            EXPECT_EQ(store::migrate(*db), store::latestSchemaVersion());
            EXPECT_FALSE(store::prepareStore(*db, testSecrets(), true));
            store::ConnectionPool pool(store.url(), 1);
            RequestLog log;
            Dispatcher dispatcher(pool, testSecrets(), log);
            auto clients = std::get<http::RpcResult>(dispatcher.call("GetCliente", {text("T")}));
            dumps.push_back(clients.packetJson->str());
        }
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
}  // namespace pedweb::server::testing
