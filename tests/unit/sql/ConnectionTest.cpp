/*
 * Exercises connections opened through openConnection, mostly by way of the interface that SQLite
 * and PostgreSQL share, with some tests for SQLite alone. The fixture gives its tests a new
 * database holding a parent table P and a child table C. Tests write with execute or exec, read
 * one value with scalar, or prepare a statement, step it and read the row it stands on. Result
 * columns count from 0, bound parameters from 1. The constraint cases run on the same fixture, one
 * failing statement each, while the tests outside it open their own SQLite files and remove those
 * they create.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestDatabase.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::sql {
namespace {

using data::DateTime;
using data::FieldType;
using data::Value;

// A connection to a scratch database of this run's kind (SQLite or PostgreSQL).
class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two runs of the same test at the same time from sharing a database.
        std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." +
                           std::to_string(::getpid()) + ".db";
        // Parameterized tests have slashes in their names, as in Kinds/ConstraintTest, which would
        // otherwise be taken for directories in the path.
        std::replace(name.begin(), name.end(), '/', '_');
        store_ = std::make_unique<pedweb::testing::ScratchDatabase>(
            std::filesystem::path(::testing::TempDir()) / name);
        db_ = openConnection(store_->url());
        // P carries one rule of each sort that ConstraintTest breaks, except the foreign key,
        // which is in C. REFERENCES P without a column points at P's primary key.
        db_->exec(
            "CREATE TABLE P (CODE VARCHAR(4) NOT NULL PRIMARY KEY, PRICE DOUBLE PRECISION"
            " CHECK (PRICE >= 0), WHEN_AT TIMESTAMP, NOTE VARCHAR(40));"
            "CREATE TABLE C (CODE VARCHAR(4) NOT NULL REFERENCES P);");
    }
    void TearDown() override {
        // The connection must close before the database under it is taken away.
        db_.reset();
        store_.reset();
    }

    std::unique_ptr<pedweb::testing::ScratchDatabase> store_;
    std::unique_ptr<SqlConnection> db_;
};

// One row goes in through bound parameters and comes back through a query that mixes plain columns
// with a computed one, so both declared and derived types are checked.
TEST_F(ConnectionTest, ColumnsComeBackAsTheirDeclaredTypes) {
    // The last field, 250, checks that the fraction of a second survives the round trip.
    const DateTime when{2026, 12, 18, 10, 30, 0, 250};
    db_->execute("INSERT INTO P VALUES (?, ?, ?, ?)", {"0001", 2.5, when, Value{}});
    auto s = db_->prepare(
        "SELECT CODE, PRICE, WHEN_AT, NOTE, COUNT(*) AS N FROM P GROUP BY CODE, PRICE, WHEN_AT, "
        "NOTE");
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->column(0).type, FieldType::Text);
    // The 4 is the declared length of VARCHAR(4).
    EXPECT_EQ(s->column(0).size, 4);
    EXPECT_EQ(s->column(4).name, "N");
    EXPECT_EQ(s->value(0), Value("0001"));
    EXPECT_EQ(s->value(1), Value(2.5));
    EXPECT_EQ(s->value(2), Value(when));
    EXPECT_TRUE(s->isNull(3));
    // A count is an integer in the database but is read as a double here, as in the other tests
    // that compare counts.
    EXPECT_EQ(s->value(4), Value(1.0));
    EXPECT_FALSE(s->step());
}

TEST_F(ConnectionTest, BoundTextIsNeverReadAsSql) {
    // Pasted into the statement, the quote would end the literal and the rest would drop P. Bound,
    // the text must come back unchanged, both as a stored value and as a search term.
    const std::string hostile = "x'); DROP TABLE P; --";
    db_->execute("INSERT INTO P (CODE, NOTE) VALUES ('0001', ?)", {hostile});
    EXPECT_EQ(db_->scalar("SELECT NOTE FROM P WHERE NOTE = ?", {hostile}), Value(hostile));
}

// With a plain =, comparing NULL to NULL gives NULL and the UPDATE would touch no row. The value
// returned by execute is the number of rows changed, so 1 shows that the two nulls matched.
TEST_F(ConnectionTest, NullSafeEqualsMatchesTwoNulls) {
    db_->execute("INSERT INTO P (CODE, NOTE) VALUES ('0001', NULL)");
    const std::string sql = "UPDATE P SET PRICE = 1 WHERE " + db_->nullSafeEquals("NOTE", "?");
    EXPECT_EQ(db_->execute(sql, {Value{}}), 1);
    // A null column against a real value must count as different, not as a match.
    EXPECT_EQ(db_->execute(sql, {"a"}), 0);
}

// Leaving the first block destroys tx without a commit, which must undo the insert. In the second
// block the commit comes first, so the destructor has nothing left to undo.
TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted) {
    {
        SqlTransaction tx(*db_);
        db_->execute("INSERT INTO P (CODE) VALUES ('0001')");
    }
    // With no row to read, scalar gives a null value, which here means the insert is gone.
    EXPECT_TRUE(data::isNull(db_->scalar("SELECT CODE FROM P")));
    {
        SqlTransaction tx(*db_);
        db_->execute("INSERT INTO P (CODE) VALUES ('0002')");
        tx.commit();
    }
    EXPECT_EQ(db_->scalar("SELECT CODE FROM P"), Value("0002"));
}

// One prepared INSERT serves two rows. The reset comes before the bind, since SQLite refuses to
// bind a statement that has been stepped and not reset; on the first pass it must do no harm to a
// new statement.
TEST_F(ConnectionTest, StatementRunsAgainAfterReset) {
    auto insert = db_->prepare("INSERT INTO P (CODE) VALUES (?)");
    for (const char* code : {"0001", "0002"}) {
        insert->reset();
        insert->bind(1, code);
        // An INSERT yields no rows, so the step that runs it returns false.
        EXPECT_FALSE(insert->step());
        EXPECT_EQ(insert->changes(), 1);
    }
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM P"), Value(2.0));
}

// A long read fetched row by row: left halfway, or failing after some rows,
// it leaves the connection ready for the next command.
TEST_F(ConnectionTest, ReadRowByRowLeftOrFailedFreesTheConnection) {
    // Makes the numbers 1 to 2000 without a table, enough rows for a read to be left or to fail
    // partway.
    const std::string numbers =
        "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 2000) ";
    {
        auto s = db_->prepare(numbers + "SELECT X FROM N");
        s->readRowByRow();
        // Ten of the 2000 rows are read, then the end of the block destroys the statement with the
        // rest still pending.
        for (int expected = 1; expected <= 10; ++expected) {
            ASSERT_TRUE(s->step());
            EXPECT_EQ(s->value(0), Value(static_cast<double>(expected)));
        }
    }
    // Fails if the abandoned read still occupies the connection. P is empty, so the count is 0.
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM P"), Value(0.0));
    {
        // Row 1500 overflows a 64-bit integer, on either database.
        auto s = db_->prepare(numbers +
                              "SELECT CASE WHEN X = 1500 THEN ABS(-9223372036854775807 - 1)"
                              " ELSE X END FROM N");
        s->readRowByRow();
        int rows = 0;
        EXPECT_THROW(
            while (s->step()) ++rows, SqlError);
        // At most rows 1 to 1499 can arrive before the error. The exact number is left open, as a
        // database may report the failure sooner.
        EXPECT_LT(rows, 1500);
        // Resetting a statement that has failed must not throw, and the insert below must then
        // work.
        s->reset();
    }
    db_->execute("INSERT INTO P (CODE) VALUES ('0001')");
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM P"), Value(1.0));
}

// Statements of one text are used again and again (a connection may keep
// them prepared): each use starts afresh, whatever the last one left.
TEST_F(ConnectionTest, StatementOfATextUsedAgainStartsAfresh) {
    db_->execute("INSERT INTO P (CODE, PRICE) VALUES ('0001', 1), ('0002', 2)");
    const char* byCode = "SELECT COUNT(*) FROM P WHERE CODE = ?";
    {
        auto s = db_->prepare(byCode);
        s->bind(1, "0001");
        ASSERT_TRUE(s->step());
        EXPECT_EQ(s->value(0), Value(1.0));
    }
    // No binding carried over: the parameter is null now.
    {
        auto s = db_->prepare(byCode);
        ASSERT_TRUE(s->step());
        // CODE = NULL is true for no row, so the count is 0. A binding left over from the block
        // above would give 1.
        EXPECT_EQ(s->value(0), Value(0.0));
    }
    // Left before its last row, a read holds nothing: another connection's
    // write is seen by the next read of the same text.
    const char* all = "SELECT CODE FROM P ORDER BY CODE";
    {
        auto s = db_->prepare(all);
        // Stops on the first of two rows, so the statement is let go in the middle of its read.
        ASSERT_TRUE(s->step());
    }
    auto other = openConnection(store_->url());
    other->execute("INSERT INTO P (CODE) VALUES ('0003')");
    {
        auto s = db_->prepare(all);
        int rows = 0;
        while (s->step()) ++rows;
        // The two rows from the start plus 0003. A read still open from the block above would hold
        // its old view and show 2.
        EXPECT_EQ(rows, 3);
    }
    // Two of the same text at once step on their own.
    auto a = db_->prepare(all);
    // Prepared while a is alive, so b needs a statement of its own: a shared one would move both
    // cursors together.
    auto b = db_->prepare(all);
    ASSERT_TRUE(a->step());
    ASSERT_TRUE(a->step());
    ASSERT_TRUE(b->step());
    // After two steps a stands on the second code, while b has taken one step and stands on the
    // first.
    EXPECT_EQ(a->value(0), Value("0002"));
    EXPECT_EQ(b->value(0), Value("0001"));
}

// Two connections write in turn from one thread. The second transaction has to begin after the
// first commits, or on SQLite this thread would wait for a lock that only it can release.
TEST_F(ConnectionTest, WriterWaitsForAnotherWritersTransaction) {
    auto other = openConnection(store_->url());
    SqlTransaction first(*db_);
    db_->execute("INSERT INTO P (CODE) VALUES ('0001')");
    first.commit();
    SqlTransaction second(*other);  // BEGIN IMMEDIATE succeeds once the first committed
    other->execute("INSERT INTO P (CODE) VALUES ('0002')");
    second.commit();
    // Read through the first connection, which must see the other's committed row as well as its
    // own.
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM P"), Value(2.0));
}

// One statement that must fail and the kind of error it must raise; name becomes the end of the
// test's name.
struct ConstraintCase {
    const char* name;
    const char* sql;
    SqlError::Kind kind;
};

class ConstraintTest : public ConnectionTest,
                             public ::testing::WithParamInterface<ConstraintCase> {};

// The row 0001 goes in first because the duplicate key case needs something to collide with. If
// the statement passes, FAIL records it and leaves the test without reaching the handler.
TEST_P(ConstraintTest, ViolationIsReportedWithItsKind) {
    db_->execute("INSERT INTO P (CODE) VALUES ('0001')");
    try {
        db_->execute(GetParam().sql);
        FAIL() << "no error";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.kind(), GetParam().kind) << e.what();
        EXPECT_TRUE(e.isConstraint());
    }
}

// Each statement breaks one rule only, so the expected kind is not in doubt: 9999 has no parent in
// P, and -1 breaks PRICE >= 0 under a code that is still free.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConstraintTest,
    ::testing::Values(ConstraintCase{"DuplicateKey", "INSERT INTO P (CODE) VALUES ('0001')",
                                     SqlError::Kind::UniqueViolation},
                      ConstraintCase{"MissingParent", "INSERT INTO C VALUES ('9999')",
                                     SqlError::Kind::ForeignKeyViolation},
                      ConstraintCase{"NullKey", "INSERT INTO P (CODE) VALUES (NULL)",
                                     SqlError::Kind::NotNullViolation},
                      ConstraintCase{"NegativePrice",
                                     "INSERT INTO P (CODE, PRICE) VALUES ('0002', -1)",
                                     SqlError::Kind::CheckViolation}),
    [](const auto& info) { return std::string(info.param.name); });

// A full disk is told apart from a store that is out of reach: trying again
// will not help until room is made. (A size limit stands for the disk.)
TEST_F(ConnectionTest, AFullStoreSaysSo) {
    if (!store_->url().starts_with("sqlite:")) GTEST_SKIP() << "SQLite's size limit stands for the disk";
    const data::Value pages = db_->scalar("PRAGMA page_count");
    db_->exec("PRAGMA max_page_count = " +
              std::to_string(static_cast<long long>(std::get<double>(pages)) + 2));
    try {
        // A thousand notes of 40 characters come to some 40,000 bytes, well past two pages of
        // SQLite's default 4096 bytes. The codes 0 to 999 fit the four characters of CODE and
        // never repeat, so no other rule fails first.
        for (int i = 0; i < 1000; ++i)
            db_->exec("INSERT INTO P (CODE, NOTE) VALUES ('" + std::to_string(i) + "', '" +
                      std::string(40, 'x') + "')");
        FAIL() << "never full";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::DiskFull) << e.what();
    }
}

// Covers a scheme that is not supported and a SQLite address without a path.
TEST(OpenConnection, RefusesUnknownAddresses) {
    EXPECT_THROW(openConnection("mysql://x"), SqlError);
    EXPECT_THROW(openConnection("sqlite:"), SqlError);
}

// SQLite creates a missing file but not a missing directory, so this open cannot succeed.
TEST(OpenConnection, UnreachableDatabaseIsUnavailable) {
    try {
        openConnection("sqlite:/nonexistent-dir/x/y.db");
        FAIL() << "opened";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Unavailable);
    }
}

TEST(SqliteSettingsTest, ConnectionTakesTheCacheAndMapItIsGiven) {
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("settings." + std::to_string(::getpid()) + ".db");
    {
        SqliteSettings settings;
        // 3 << 20 is 3145728 bytes, or 3072 KiB. SQLite reports a cache size set in KiB as a
        // negative number, hence -3072 below, while the map size comes back in bytes.
        settings.cacheBytes = 3 << 20;
        settings.mmapBytes = 1 << 20;
        auto db = openConnection("sqlite:" + path.string(), OpenMode::Store, settings);
        EXPECT_EQ(db->scalar("PRAGMA cache_size"), Value(-3072.0));  // in KiB
        EXPECT_EQ(db->scalar("PRAGMA mmap_size"), Value(1048576.0));
    }
    // The connection closed with the block above. Removing a side file that does not exist is no
    // error, so the list can name all three.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// A statement kept past its connection is still finalized without harm.
TEST(SqliteStatements, StatementOutlivingItsConnectionIsFinalizedSafely) {
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("outlive." + std::to_string(::getpid()) + ".db");
    // Declared outside the block so that it is destroyed after the connection.
    std::unique_ptr<SqlStatement> kept;
    {
        auto db = openConnection("sqlite:" + path.string(), OpenMode::Store);
        db->exec("CREATE TABLE T (N INTEGER)");
        { auto used = db->prepare("SELECT N FROM T"); }  // kept by the connection
        kept = db->prepare("SELECT N FROM T");
        EXPECT_FALSE(kept->step());
    }
    // The connection object is gone by now, and finalizing the statement must not touch it.
    kept.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// Several servers starting together on a store that does not exist yet all
// switch it to write-ahead logging at once; SQLite answers "locked" to the
// losers of that switch without waiting, so opening must wait for it.
TEST(SqliteStoreOpen, ConnectionsOpeningANewStoreTogetherAllSucceed) {
    const auto dir = std::filesystem::path(::testing::TempDir()) /
                     ("together." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The race is brief and may not show on one store, so it is run on 40 new files with 4 threads
    // each.
    constexpr int kTrials = 40;
    constexpr int kOpeners = 4;
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    for (int trial = 0; trial < kTrials; ++trial) {
        const auto url = "sqlite:" + (dir / ("s" + std::to_string(trial) + ".db")).string();
        // The threads join when this vector is destroyed at the end of each trial. Until then they
        // use url by reference, which is declared earlier and so outlives them.
        std::vector<std::jthread> openers;
        for (int i = 0; i < kOpeners; ++i)
            openers.emplace_back([&] {
                try {
                    auto db = openConnection(url, OpenMode::Store);
                    EXPECT_EQ(db->scalar("PRAGMA journal_mode"), Value("wal"));
                } catch (const SqlError& e) {
                    // Openers of one trial may fail together, so the list is guarded. An exception
                    // that left the thread would end the whole process.
                    std::lock_guard lock(failuresMutex);
                    failures.push_back(e.what());
                }
            });
    }
    std::filesystem::remove_all(dir);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " opens failed, first: " << failures.front();
}

}  // namespace
}  // namespace pedweb::sql
