#include <gtest/gtest.h>

#include "data/TextFormat.h"

using namespace pedweb::data;

namespace {

struct FloatCase {
    const char* name;
    double value;
    const char* format;
    const char* expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, Formats) {
    EXPECT_EQ(formatFloat(GetParam().value, GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatFloatTest,
    ::testing::Values(FloatCase{"GroupedTwoDecimals", 1234567.891, "#,##0.00", "1.234.567,89"},
                      FloatCase{"OptionalDecimals", 2.5, "0.##", "2,5"},
                      FloatCase{"Integer", 30, "0", "30"},
                      FloatCase{"Negative", -1234.5, "#,##0.00", "-1.234,50"},
                      FloatCase{"NegativeZeroShowsNoSign", -0.001, "0.00", "0,00"},
                      FloatCase{"PlainWithoutFormat", 0.25, "", "0,25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseTest, NumbersInBrazilianAndPlainForm) {
    EXPECT_EQ(parseFloat("1.234,56"), 1234.56);
    EXPECT_EQ(parseFloat("1234.56"), 1234.56);
    EXPECT_EQ(parseFloat("-3"), -3.0);
    EXPECT_FALSE(parseFloat("12a"));
    EXPECT_FALSE(parseFloat(""));
}

TEST(ParseTest, DatesInBrazilianAndIsoForm) {
    EXPECT_EQ(parseDateTime("31/12/2026")->toIso(), "2026-12-31T00:00:00");
    EXPECT_EQ(parseDateTime("2026-12-18T10:30:00.250")->toIso(), "2026-12-18T10:30:00.250");
    EXPECT_FALSE(parseDateTime("31/02/2026"));
    EXPECT_FALSE(parseDateTime("2026-13-01"));
    EXPECT_FALSE(parseDateTime("18/12"));
}

TEST(FormatTest, DigitsArePaddedLikeAPrintfWidth) {
    struct Case {
        int value, width;
        const char* expected;
    };
    for (const Case c : {Case{7, 2, "07"}, Case{0, 3, "000"}, Case{2026, 4, "2026"},
                         Case{12345, 2, "12345"}, Case{-5, 4, "-005"}, Case{5, 0, "5"}}) {
        char buffer[16];
        EXPECT_EQ(std::string(buffer, putDigits(buffer, c.value, c.width)), c.expected)
            << c.value << " in " << c.width;
    }
    const DateTime when{2026, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(when.toIso(), "2026-01-02T03:04:05.006");
    EXPECT_EQ(formatDateTime(when, "dd/mm/yy hh:nn:ss.zzz"), "02/01/26 03:04:05.006");
}

}  // namespace
