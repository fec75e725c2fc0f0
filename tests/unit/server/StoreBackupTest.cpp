// Backups taken while the store is written to restore to one consistent
// point; a restore writes only into a store that does not exist yet.
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "StoreFixture.h"
#include "adapters/sql/SqlConnection.h"
#include "store/Schema.h"
#include "store/StoreBackup.h"
#include "store/StoreSetup.h"

namespace pedweb::server::testing {
namespace {

class StoreBackupTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (!store_->url().starts_with("sqlite:")) GTEST_SKIP() << "PostgreSQL: pg_dump";
        backup_ = tempPath(".backup.db");
        restored_ = tempPath(".restored.db");
        removeDatabase(backup_);
        removeDatabase(restored_);
    }
    void TearDown() override {
        removeDatabase(backup_);
        removeDatabase(restored_);
        StoreTest::TearDown();
    }
    std::filesystem::path backup_, restored_;
};

TEST_F(StoreBackupTest, BackupDuringAWriteBurstRestoresToOneConsistentPoint) {
    // Each transaction writes one row to each of two tables: at every
    // consistent point both hold the same rows.
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        auto db = sql::openConnection(store_->url());
        for (int i = 0; !stop && i < 100000; ++i) {
            sql::SqlTransaction tx(*db);
            const std::string code = std::to_string(100000 + i);
            db->execute("INSERT INTO WSCLIEAUX (NRSEQWEBSERVICE, CDCLIENTE, NMCLIENTE) "
                        "VALUES ('0001', ?, 'rajada')",
                        {code});
            db->execute("INSERT INTO WSPRODAUX (NRSEQWEBSERVICE, CDPRODUTO, NMPRODUTO) "
                        "VALUES ('0001', ?, 'rajada')",
                        {code});
            tx.commit();
            ++written;
        }
    });
    while (written < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    store::backupStore(store_->url(), backup_);
    const int atBackupEnd = written;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    writer.join();
    ASSERT_GT(written.load(), atBackupEnd) << "the burst went on past the backup";

    EXPECT_EQ(store::restoreStore(backup_, "sqlite:" + restored_.string()),
              store::latestSchemaVersion());
    auto db = sql::openConnection("sqlite:" + restored_.string());
    const double clients = std::get<double>(
        db->scalar("SELECT COUNT(*) FROM WSCLIEAUX WHERE NMCLIENTE = 'rajada'"));
    const double products = std::get<double>(
        db->scalar("SELECT COUNT(*) FROM WSPRODAUX WHERE NMPRODUTO = 'rajada'"));
    EXPECT_EQ(clients, products);
    EXPECT_GE(clients, 200);
    // The writer counts a transaction after its commit, so the backup may
    // hold one committed transaction that was not counted yet.
    EXPECT_LE(clients, atBackupEnd + 1);
    // The same rows, the first ones written: a prefix of the burst.
    EXPECT_EQ(std::get<double>(db->scalar(
                  "SELECT COUNT(*) FROM WSCLIEAUX C JOIN WSPRODAUX P "
                  "ON P.NRSEQWEBSERVICE = C.NRSEQWEBSERVICE AND P.CDPRODUTO = C.CDCLIENTE "
                  "WHERE C.NMCLIENTE = 'rajada' AND CAST(C.CDCLIENTE AS INTEGER) < ?",
                  {100000 + clients})),
              clients);
    // Every other table as it was seeded.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM CLIENTE"), scalar("SELECT COUNT(*) FROM CLIENTE"));
    EXPECT_EQ(db->scalar("SELECT SEALED FROM SECRET_KEY_CHECK"),
              scalar("SELECT SEALED FROM SECRET_KEY_CHECK"));
}

TEST_F(StoreBackupTest, RestoreWritesOnlyIntoANewStoreFromASoundBackup) {
    store::backupStore(store_->url(), backup_);
    EXPECT_THROW(store::backupStore(store_->url(), backup_), std::exception);  // never overwritten
    EXPECT_THROW(store::restoreStore(backup_, store_->url()), std::runtime_error);

    const auto damaged = tempPath(".damaged.db");
    std::filesystem::copy_file(backup_, damaged, std::filesystem::copy_options::overwrite_existing);
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 * 3);
        const std::string noise(4096, '\x7f');
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    EXPECT_THROW(store::restoreStore(damaged, "sqlite:" + restored_.string()), std::exception);
    EXPECT_FALSE(std::filesystem::exists(restored_));
    std::filesystem::remove(damaged);

    store::restoreStore(backup_, "sqlite:" + restored_.string());
    EXPECT_TRUE(store::storeExists("sqlite:" + restored_.string()));
}

// A store, its backups and restores hold every secret and record: their
// owner's only, whatever the umask of who makes them.
TEST_F(StoreBackupTest, StoresBackupsAndRestoresAreTheOwnersOnly) {
    const mode_t before = ::umask(022);
    const auto fresh = tempPath(".fresh.db");
    removeDatabase(fresh);
    {
        auto db = sql::openConnection("sqlite:" + fresh.string());
        store::migrate(*db);
        store::backupStore("sqlite:" + fresh.string(), backup_);
        store::restoreStore(backup_, "sqlite:" + restored_.string());
        auto again = sql::openConnection("sqlite:" + restored_.string());
        again->scalar("SELECT COUNT(*) FROM PEDIDOWEB");
        auto modeOf = [](const std::filesystem::path& file) {
            struct stat info {};
            return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
        };
        for (const auto& file : {fresh, backup_, restored_})
            EXPECT_EQ(modeOf(file), 0600u) << file;
        for (const char* side : {"-wal", "-shm"})
            EXPECT_EQ(modeOf(restored_.string() + side), 0600u) << side;
    }
    ::umask(before);
    removeDatabase(fresh);
}

TEST(StoreBackup, PostgreSqlIsPointedToItsOwnTools) {
    try {
        store::backupStore("postgresql://pedweb@127.0.0.1/pedweb", "/tmp/nunca.db");
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("pg_dump"), std::string::npos);
    }
}

}  // namespace
}  // namespace pedweb::server::testing
