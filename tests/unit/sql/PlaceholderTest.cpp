/*
 * Checks how PgConnection::translatePlaceholders turns question marks into PostgreSQL's $1, $2
 * form and counts the parameters.
 */
#include <gtest/gtest.h>

#include "adapters/sql/PgConnection.h"

namespace pedweb::sql {
namespace {

struct PlaceholderCase {
    const char* name;
    const char* sql;
    const char* translated;
    int count;
};

class PlaceholderTest : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(PlaceholderTest, BecomesNumberedOutsideQuotes) {
    // Starts at a value no case expects, so a count of 0 must really be written.
    int count = -1;
    EXPECT_EQ(PgConnection::translatePlaceholders(GetParam().sql, &count), GetParam().translated);
    EXPECT_EQ(count, GetParam().count);
}

// A numbered mark keeps its number whatever its place; a quoted one uses none up, so the next
// becomes $1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderTest,
    ::testing::Values(PlaceholderCase{"Positional", "A = ? AND B = ?", "A = $1 AND B = $2", 2},
                      PlaceholderCase{"Numbered", "A = ?2 OR B = ?1", "A = $2 OR B = $1", 2},
                      PlaceholderCase{"InsideText", "A = '?' AND B = ?", "A = '?' AND B = $1", 1},
                      PlaceholderCase{"InsideQuotedName", "SELECT \"a?\" FROM T",
                                      "SELECT \"a?\" FROM T", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::sql
