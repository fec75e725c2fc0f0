// The shared text rules: names equal but for case, characters of UTF-8 text.
#include <gtest/gtest.h>

#include "data/Text.h"

using pedweb::data::equalsNoCase;
using pedweb::data::utf8Length;

namespace {

struct NamesCase {
    const char* a;
    const char* b;
    bool equal;
};

class EqualsNoCaseTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(EqualsNoCaseTest, ComparesAsciiLettersWithoutCase) {
    const NamesCase& c = GetParam();
    EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equalsNoCase(c.b, c.a), c.equal) << "not symmetric";
}

INSTANTIATE_TEST_SUITE_P(Names, EqualsNoCaseTest,
                         ::testing::Values(NamesCase{"CDFILIAL", "cdfilial", true},
                                           NamesCase{"Ctrl", "CTRL", true}, NamesCase{"", "", true},
                                           NamesCase{"CDFILIAL", "CDFILIA", false},
                                           NamesCase{"CDFILIAL", "CDFILIALX", false},
                                           NamesCase{"NMFILIAL", "CDFILIAL", false},
                                           NamesCase{"A_1", "a_1", true},
                                           NamesCase{"A_1", "a-1", false}));

TEST(Utf8LengthTest, CountsCharactersNotBytes) {
    EXPECT_EQ(utf8Length(""), 0u);
    EXPECT_EQ(utf8Length("FILIAL"), 6u);
    EXPECT_EQ(utf8Length("Não"), 3u);               // two-byte ã
    EXPECT_EQ(utf8Length("Automático…"), 11u);      // three-byte ellipsis
    EXPECT_EQ(utf8Length("\xF0\x9F\x98\x80"), 1u);  // four bytes, one character
}

}  // namespace

TEST(Utf8ValidityTest, RefusesWhatUtf8NeverCarriesAndRepairsItWithReplacements) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        bool valid;
        std::string repaired;
    };
    const Case cases[] = {
        {"Parâmetros de Web-Service", true, "Parâmetros de Web-Service"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"a\xED\xB2\x80z", false, "a" + fffd + "z"},       // a lone low surrogate
        {"\xED\xA0\x80", false, fffd},                      // a lone high surrogate
        {"\xC0\xAF", false, fffd},                          // an overlong slash
        {"\xF4\x90\x80\x80", false, fffd},                  // past U+10FFFF
        {"fim cortado \xC3", false, "fim cortado " + fffd},  // a sequence cut short
        {"\x80x", false, fffd + "x"},                       // a stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pedweb::data::validUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(pedweb::data::repairUtf8(c.text), c.repaired) << c.text;
    }
}
