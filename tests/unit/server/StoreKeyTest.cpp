// The store's key: a wrong key is refused, keys are never mixed, and a
// re-seal moves every secret to a new key that alone opens them.
#include <sys/stat.h>

#include <fstream>

#include "StoreFixture.h"
#include "store/Schema.h"
#include "store/StoreKey.h"
#include "store/StoreSetup.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;
using data::Value;

store::SecretBox otherSecrets() {
    store::SecretBox::Key key{};
    key.fill(0x5a);
    return store::SecretBox(key);
}

class StoreKeyTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Client passwords and the shop connector's webhook secret as well
        // as consumer secrets.
        attachClientWithPassword("senha-do-site");
        auto db = pool_->acquire();
        db->execute("INSERT INTO WSSINCWEBHOOK (NRSEQWEBSERVICE, DSSEGREDOCIFRADO) VALUES ('0001', ?)",
                    {secrets_.seal("segredo-do-webhook", "WSSINCWEBHOOK.DSSEGREDOCIFRADO")});
    }

    // Every sealed text in the store with the context it opens in.
    std::vector<std::pair<std::string, std::string>> sealedValues() {
        std::vector<std::pair<std::string, std::string>> out;
        auto db = pool_->acquire();
        for (const auto& [sql, context] :
             {std::pair{"SELECT DSSENHACIFRADA FROM PEDIDOWEB WHERE DSSENHACIFRADA IS NOT NULL "
                        "ORDER BY NRSEQWEBSERVICE",
                        "PEDIDOWEB.DSSENHACIFRADA"},
              std::pair{"SELECT CDSENHACIFRADA FROM WSCLIENTE WHERE CDSENHACIFRADA IS NOT NULL "
                        "ORDER BY NRSEQWEBSERVICE, CDCLIENTE",
                        "WSCLIENTE.CDSENHACIFRADA"},
              std::pair{"SELECT DSSEGREDOCIFRADO FROM WSSINCWEBHOOK ORDER BY NRSEQWEBSERVICE",
                        "WSSINCWEBHOOK.DSSEGREDOCIFRADO"},
              std::pair{"SELECT SEALED FROM SECRET_KEY_CHECK", "SECRET_KEY_CHECK.SEALED"}}) {
            auto statement = db->prepare(sql);
            while (statement->step()) out.emplace_back(std::string(statement->text(0)), context);
        }
        return out;
    }
};

TEST_F(StoreKeyTest, AnotherKeyIsRefusedBeforeAnythingIsReadOrSealed) {
    auto db = pool_->acquire();
    EXPECT_NO_THROW(store::adoptStoreKey(*db, secrets_));
    EXPECT_THROW(store::adoptStoreKey(*db, otherSecrets()), store::SecretError);
    EXPECT_THROW(store::prepareStore(*db, otherSecrets(), false), store::SecretError);
}

TEST_F(StoreKeyTest, StoreWithoutACheckIsJudgedByItsSecrets) {
    {
        auto db = pool_->acquire();
        db->execute("DELETE FROM SECRET_KEY_CHECK");
        EXPECT_THROW(store::adoptStoreKey(*db, otherSecrets()), store::SecretError);
        EXPECT_TRUE(data::isNull(db->scalar("SELECT SEALED FROM SECRET_KEY_CHECK")));
        store::adoptStoreKey(*db, secrets_);
        EXPECT_THROW(store::adoptStoreKey(*db, otherSecrets()), store::SecretError);
    }
    // Secrets under two keys: refused whatever the key, nothing recorded.
    auto db = pool_->acquire();
    db->execute("DELETE FROM SECRET_KEY_CHECK");
    db->execute("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ? WHERE NRSEQWEBSERVICE = '0002'",
                {otherSecrets().seal("x", "PEDIDOWEB.DSSENHACIFRADA")});
    EXPECT_THROW(store::adoptStoreKey(*db, secrets_), store::SecretError);
    EXPECT_THROW(store::adoptStoreKey(*db, otherSecrets()), store::SecretError);
    EXPECT_TRUE(data::isNull(db->scalar("SELECT SEALED FROM SECRET_KEY_CHECK")));
}

TEST_F(StoreKeyTest, ResealMovesEverySecretToTheNewKeyAlone) {
    const auto before = read(remote::GetPedidoWeb, {text("T")});
    const auto old = sealedValues();
    // Two consumer secrets, one password, one webhook secret, the check.
    ASSERT_EQ(old.size(), 5u);
    const store::SecretBox next = otherSecrets();
    {
        auto db = pool_->acquire();
        EXPECT_EQ(store::resealStore(*db, secrets_, next), 4u);
        EXPECT_THROW(store::resealStore(*db, secrets_, next), store::SecretError);  // old key: no longer
    }
    const auto now = sealedValues();
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(next.open(now[i].first, now[i].second), secrets_.open(old[i].first, old[i].second));
        EXPECT_THROW(secrets_.open(now[i].first, now[i].second), store::SecretError)
            << now[i].second;
    }
    // A server on the new key reads the same secrets.
    Dispatcher rekeyed(*pool_, next, log_);
    const auto after = std::get<http::RpcResult>(rekeyed.call("GetPedidoWeb", {text("T")}));
    for (std::size_t row = 0; row < 2; ++row)
        EXPECT_EQ(cell(packetOf(after), row, "DSSENHACLIENTE"), cell(before, row, "DSSENHACLIENTE"));
}

TEST_F(StoreKeyTest, ServerLeftOnTheOldKeySealsNothing) {
    const double before = count("WSCLIENTE");
    {
        auto db = pool_->acquire();
        store::resealStore(*db, secrets_, otherSecrets());
    }
    // A password is never compared, so only the key check stops it.
    const auto packet = read(remote::GetCliePedWeb, {text("0001"), text("T")});
    const auto f = fails(remote::SetClieWeb, {data::Delta{packet.fields,
                                                    {{ChangeOp::Insert,
                                                      {},
                                                      {{"NRSEQWEBSERVICE", "0001"},
                                                       {"CDCLIENTE", "000041"},
                                                       {"CDSENHACLIE", "outra"}}}}}});
    EXPECT_EQ(f.code, http::rpc::kInternalError);
    EXPECT_EQ(count("WSCLIENTE"), before);
}

TEST_F(StoreKeyTest, InitMakesNoNewKeyOverSealedSecrets) {
    const auto file = tempPath(".key");
    std::filesystem::remove(file);
    EXPECT_THROW(store::keyForInit(store_->url(), file), store::SecretError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StoreSetup, NewStoreGetsANewKeyAndMissingStoreIsRefused) {
    ScratchStore store;
    const auto file = tempPath(".key");
    std::filesystem::remove(file);
    const bool sqlite = store.url().starts_with("sqlite:");
    if (sqlite) {
        EXPECT_FALSE(store::storeExists(store.url()));
        EXPECT_THROW(store::requireStore(store.url()), std::runtime_error);
        // Asking created nothing.
        EXPECT_FALSE(std::filesystem::exists(sql::sqlitePath(store.url())));
    }
    const store::SecretBox made = store::keyForInit(store.url(), file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    {
        auto db = sql::openConnection(store.url());
        store::prepareStore(*db, made, true);
    }
    EXPECT_TRUE(store::storeExists(store.url()));
    EXPECT_NO_THROW(store::requireStore(store.url()));
    // The key made is the one the store now keeps.
    auto db = sql::openConnection(store.url());
    EXPECT_NO_THROW(store::adoptStoreKey(*db, store::SecretBox::fromKeyFile(file)));
    std::filesystem::remove(file);
}

// A store that reads but refuses writes (made so here on the connection
// itself; in service: a file restored as root, a standby) stops the start
// with the cause instead of answering every write "try again".
TEST(StoreSetup, AStoreThatRefusesWritesIsRefusedAtStart) {
    ScratchStore store;
    auto db = sql::openConnection(store.url());
    store::prepareStore(*db, testSecrets(), false);
    EXPECT_NO_THROW(store::requireWritableStore(*db));
    db->exec(db->dialect() == "sqlite" ? "PRAGMA query_only = ON"
                                       : "SET default_transaction_read_only = on");
    try {
        store::requireWritableStore(*db);
        ADD_FAILURE() << "a store refusing writes was accepted";
    } catch (const store::StartRefused& e) {
        EXPECT_NE(std::string(e.what()).find("o servidor não pode gravar no banco de dados"),
                  std::string::npos)
            << e.what();
    }
    // Nothing was written by the check.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SCHEMA_VERSION"),
              data::Value(double(store::latestSchemaVersion())));
}

TEST(StoreSetup, TokenFileIsMadeOnceForItsOwnerOnly) {
    const auto file = tempPath(".tokens");
    std::filesystem::remove(file);
    createTokenFileIfMissing(file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    std::string token;
    std::getline(std::ifstream(file), token);
    EXPECT_EQ(token.size(), 64u);
    createTokenFileIfMissing(file);
    std::string again;
    std::getline(std::ifstream(file), again);
    EXPECT_EQ(again, token);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace pedweb::server::testing
