#include <gtest/gtest.h>

#include "data/PackedRow.h"

using namespace pedweb::data;

namespace {

TEST(PackedRowTest, EveryKindOfValueComesBackAsItWent) {
    std::vector<Value> values = {
        Value{},
        std::string("São Paulo"),
        std::string(300, 'x'),  // a length that needs two bytes
        std::string(),
        -1234.5,
        DateTime{2026, 12, 18, 10, 30, 15, 250},
        Value{},
    };
    PackedRow row = packRow(values);
    EXPECT_EQ(unpackRow(row, values.size()), values);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(unpackField(row, i), values[i]) << i;
}

TEST(PackedRowTest, TakesLittleMoreThanTheValues) {
    std::vector<Value> values = {std::string("000123"), std::string("F"),
                                 std::string("12345678909"), std::string("Ana Maria Souza")};
    EXPECT_LE(packRow(values).size(), 6u + 1 + 11 + 15 + 2 * values.size());
}

TEST(PackedRowTest, MissingTrailingFieldsReadAsNull) {
    PackedRow row = packRow({std::string("a")});
    EXPECT_EQ(unpackField(row, 3), Value{});
    EXPECT_EQ(unpackRow(row, 2), (std::vector<Value>{std::string("a"), Value{}}));
}

}  // namespace
