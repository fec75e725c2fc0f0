// The prepared statements a SQLite connection keeps: one per text, the most
// recently used kept within the bound, and nothing kept once closed.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "adapters/sql/SqliteStatementCache.h"

namespace pedweb::sql {
namespace {

class StatementCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    void TearDown() override { EXPECT_EQ(sqlite3_close(db_), SQLITE_OK); }  // nothing left open

    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
        return s;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(StatementCacheTest, KeepsOnePerTextAndTheMostRecentWithinItsBound) {
    SqliteStatementCache cache(2);
    auto* one = prepare("SELECT 1");
    cache.give("SELECT 1", one);
    cache.give("SELECT 1", prepare("SELECT 1"));  // a second of that text: finalized
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.take("SELECT 1"), one);
    EXPECT_EQ(cache.take("SELECT 1"), nullptr);  // taken out while in use

    cache.give("SELECT 1", one);
    cache.give("SELECT 2", prepare("SELECT 2"));
    cache.give("SELECT 3", prepare("SELECT 3"));  // past the bound: SELECT 1 goes
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.take("SELECT 1"), nullptr);
    auto* two = cache.take("SELECT 2");
    ASSERT_NE(two, nullptr);

    cache.close();
    EXPECT_EQ(cache.size(), 0u);
    cache.give("SELECT 2", two);  // after closing: finalized, not kept
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(StatementCacheTest, StatementGivenBackMidReadIsResetAndCleared) {
    SqliteStatementCache cache;
    auto* s = prepare("SELECT ?1 UNION ALL SELECT 2");
    sqlite3_bind_int(s, 1, 7);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    cache.give("q", s);
    EXPECT_EQ(sqlite3_stmt_busy(s), 0);
    ASSERT_EQ(sqlite3_step(cache.take("q")), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(s, 0), SQLITE_NULL);  // the binding was cleared
    cache.give("q", s);
}

}  // namespace
}  // namespace pedweb::sql
