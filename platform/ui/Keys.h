#pragma once
// Keys as the handlers see them: virtual key codes (F9 is 120) with the
// shift state, and the text form the driver and menu shortcuts use
// ("Ctrl+A", "Shift+Tab", "F9").
#include <optional>
#include <string>
#include <string_view>

namespace pedweb::ui {

using KeyCode = int;

namespace keys {
inline constexpr KeyCode None = 0;
inline constexpr KeyCode Backspace = 8;
inline constexpr KeyCode Tab = 9;
inline constexpr KeyCode Enter = 13;
inline constexpr KeyCode Escape = 27;
inline constexpr KeyCode Space = 32;
inline constexpr KeyCode PageUp = 33;
inline constexpr KeyCode PageDown = 34;
inline constexpr KeyCode End = 35;
inline constexpr KeyCode Home = 36;
inline constexpr KeyCode Left = 37;
inline constexpr KeyCode Up = 38;
inline constexpr KeyCode Right = 39;
inline constexpr KeyCode Down = 40;
inline constexpr KeyCode Insert = 45;
inline constexpr KeyCode Delete = 46;
inline constexpr KeyCode F1 = 112;  // F2..F12 follow: F1 + n - 1
inline constexpr KeyCode F9 = 120;
inline constexpr KeyCode F12 = 123;
}  // namespace keys

struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const ShiftState&) const = default;
};

struct KeyStroke {
    KeyCode key = keys::None;
    ShiftState shift;
    bool operator==(const KeyStroke&) const = default;
};

// "Ctrl+Shift+F9", "Enter", "A", "7". nullopt for anything else.
std::optional<KeyStroke> parseKeyStroke(std::string_view text);
// The text form, prefixes in the order Ctrl+, Shift+, Alt+.
std::string keyStrokeText(const KeyStroke& stroke);

// The key that types a character (letters and digits); None for others.
KeyCode keyOfChar(char32_t c);
// The character a key types by itself: Enter, Backspace and Escape type one;
// 0 for keys that do not.
char32_t charOfKey(KeyCode key);

}  // namespace pedweb::ui
