/*
 * Checks that key stroke text is parsed into a key with its modifier flags, and that the text
 * written back for a stroke parses to the same stroke. Unknown keys and prefixes must give an
 * empty result.
 */
#include <gtest/gtest.h>

#include "ui/Keys.h"

namespace pedweb::ui {
namespace {

struct StrokeCase {
    const char* name;
    const char* text;
    KeyStroke expected;
};

class ParseKeyStroke : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(ParseKeyStroke, ReadsPrefixesAndKey) {
    auto stroke = parseKeyStroke(GetParam().text);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(*stroke, GetParam().expected);
    // Compares parsed strokes rather than strings, so "ctrl+enter" passes even if it is written
    // back in another case.
    EXPECT_EQ(parseKeyStroke(keyStrokeText(*stroke)), stroke) << "text form reads back";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ParseKeyStroke,
    ::testing::Values(StrokeCase{"function_key", "F9", {keys::F9, {}}},
                      StrokeCase{"ctrl_letter", "Ctrl+A", {'A', {.ctrl = true}}},
                      StrokeCase{"shift_tab", "Shift+Tab", {keys::Tab, {.shift = true}}},
                      StrokeCase{"ctrl_shift_alt",
                                 "Ctrl+Shift+Alt+Delete",
                                 {keys::Delete, {.shift = true, .ctrl = true, .alt = true}}},
                      StrokeCase{"case_ignored", "ctrl+enter", {keys::Enter, {.ctrl = true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseKeyStroke, RefusesUnknownKeysAndPrefixes) {
    // "Ctrl+" has a known prefix but no key after it, while "Meta+A" has a valid key behind an
    // unknown prefix.
    for (const char* bad : {"", "F13", "Meta+A", "Ctrl+", "Banana"})
        EXPECT_FALSE(parseKeyStroke(bad)) << bad;
}

}  // namespace
}  // namespace pedweb::ui
