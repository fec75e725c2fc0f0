/*
 * Checks how an edit mask shapes text, both when a stored value is formatted in one go and when
 * characters arrive one by one in a text buffer. A mask string has up to three parts split by
 * semicolons: the pattern, a flag that says whether literals belong to the stored value, and the
 * character shown in empty positions. The buffer gets its parsed mask before typing starts, and
 * then offers two views of its content, the value to store and the text to display.
 */
#include <gtest/gtest.h>

#include "ui/EditMask.h"
#include "ui/TextBuffer.h"

namespace pedweb::ui {
namespace {

struct FormatCase {
    const char* name;
    const char* mask;
    const char* value;
    const char* shown;
};

class FormatMaskText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMaskText, ShowsTheValueThroughTheMask) {
    const auto& c = GetParam();
    EXPECT_EQ(formatMaskText(c.mask, c.value), c.shown);
}

// Literals are inserted only where the value lacks them: "12345678901" becomes "123.456.789-01",
// and a value that already has its dots and dash comes out unchanged. In the escaped case the mask
// text is \A99, so the A is a plain literal that the value "A12" already contains.
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatMaskText,
    ::testing::Values(FormatCase{"bare_value_into_unsaved_literals", "999.999.999-99;0;_",
                                 "12345678901", "123.456.789-01"},
                      FormatCase{"formatted_value_is_kept", "999.999.999-99;0;_", "123.456.789-01",
                                 "123.456.789-01"},
                      FormatCase{"short_value_leaves_blanks", "9999;1;_", "7", "7___"},
                      FormatCase{"blank_char_from_mask", "9999;1; ", "12", "12  "},
                      FormatCase{"default_blank_is_underscore", "99/99", "1", "1_/__"},
                      FormatCase{"escaped_literal", "\\A99;1;_", "A12", "A12"},
                      FormatCase{"no_mask_keeps_value", "", "anything", "anything"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditMaskParse, ReadsSaveFlagAndBlank) {
    auto m = EditMask::parse("9999;0;*");
    EXPECT_FALSE(m.saveLiterals());
    EXPECT_EQ(m.blank(), U'*');
    EXPECT_EQ(m.positions().size(), 4u);
    // With no flag in the mask, literals count as part of the stored value.
    EXPECT_TRUE(EditMask::parse("99-99").saveLiterals());
}

struct TypingCase {
    const char* name;
    const char* mask;
    const char* typed;
    const char* value;    // as stored
    const char* display;  // as shown
};

class MaskedTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(MaskedTyping, AcceptsOnlyWhatTheMaskAdmits) {
    const auto& c = GetParam();
    TextBuffer b;
    b.setMask(EditMask::parse(c.mask));
    // The cast keeps a negative char from turning into a huge code point. Feeding single bytes
    // works because the typed texts in the table are plain ASCII. Refused characters leave no
    // trace except in the compared value and display.
    for (const char* p = c.typed; *p; ++p) b.type(static_cast<unsigned char>(*p));
    EXPECT_EQ(b.value(), c.value);
    EXPECT_EQ(b.display(), c.display);
}

// In "12-3" the typed dash matches the literal that comes next and uses up no digit position, so
// the 3 lands after it and one blank remains. With flag 0, "1234" is stored bare although "12-34"
// is shown. An untouched mask stores an empty string, not its dots.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskedTyping,
    ::testing::Values(TypingCase{"digits_refuse_letters", "9999;1; ", "1a2-3", "123", "123 "},
                      TypingCase{"full_mask_refuses_more", "99;1; ", "1234", "12", "12"},
                      TypingCase{"literals_stored", "99-99;1;_", "1234", "12-34", "12-34"},
                      TypingCase{"literals_not_stored", "99-99;0;_", "1234", "1234", "12-34"},
                      TypingCase{"typed_literal_steps_over", "99-99;1;_", "12-3", "12-3", "12-3_"},
                      TypingCase{"upper_case_letters", ">LL;1;_", "ab", "AB", "AB"},
                      TypingCase{"sign_position", "#99;1;_", "-12", "-12", "-12"},
                      TypingCase{"nothing_typed_stores_empty", "999.999;1;_", "", "", "___.___"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaskedTyping, BackspaceEmptiesThePreviousPosition) {
    TextBuffer b;
    b.setMask(EditMask::parse("99-99;1;_"));
    for (char c : std::string("123")) b.type(static_cast<unsigned char>(c));
    // Before this call the display is "12-3_". Backspace empties the position of the 3 and leaves
    // the literal alone, so the next digit fills that same position.
    EXPECT_TRUE(b.backspace());
    EXPECT_EQ(b.display(), "12-__");
    EXPECT_TRUE(b.type(U'9'));
    EXPECT_EQ(b.display(), "12-9_");
}

TEST(MaskedTyping, RequiredPositionsMakeItIncomplete) {
    TextBuffer b;
    // A 0 in the pattern demands a digit. One digit out of four is therefore incomplete, while no
    // digits at all still counts as complete, so an optional field can be left blank.
    b.setMask(EditMask::parse("0000;1;_"));
    EXPECT_TRUE(b.complete()) << "an empty field is not incomplete";
    b.type(U'1');
    EXPECT_FALSE(b.complete());
    for (char c : std::string("234")) b.type(static_cast<unsigned char>(c));
    EXPECT_TRUE(b.complete());
}

TEST(PlainTyping, MaxLengthLimitsAndUtf8IsOneCharacter) {
    TextBuffer b;
    b.setMaxLength(3);
    // The buffer takes whole code points, so the limit of 3 counts characters and not UTF-8 bytes:
    // "ção" fits although it takes five bytes, and the "!" is dropped.
    for (char32_t c : std::u32string(U"ção!")) b.type(c);
    EXPECT_EQ(b.value(), "ção");
}

}  // namespace
}  // namespace pedweb::ui
