#include "ui/Keys.h"

#include <array>
#include <cctype>
#include <utility>

#include "data/Text.h"

namespace pedweb::ui {

namespace {

constexpr std::array<std::pair<std::string_view, KeyCode>, 16> kNamedKeys{{
    {"Enter", keys::Enter},
    {"Tab", keys::Tab},
    {"Escape", keys::Escape},
    {"Backspace", keys::Backspace},
    {"Delete", keys::Delete},
    {"Insert", keys::Insert},
    {"Up", keys::Up},
    {"Down", keys::Down},
    {"Left", keys::Left},
    {"Right", keys::Right},
    {"Home", keys::Home},
    {"End", keys::End},
    {"PageUp", keys::PageUp},
    {"PageDown", keys::PageDown},
    {"Space", keys::Space},
    {"Esc", keys::Escape},
}};

std::optional<KeyCode> parseKeyName(std::string_view name) {
    for (auto [text, code] : kNamedKeys)
        if (data::equalsNoCase(name, text)) return code;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return keys::F1 + n - 1;
        return std::nullopt;
    }
    if (name.size() == 1) {
        KeyCode k = keyOfChar(static_cast<unsigned char>(name[0]));
        if (k != keys::None) return k;
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> parseKeyStroke(std::string_view text) {
    KeyStroke stroke;
    while (true) {
        auto plus = text.find('+');
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        auto prefix = text.substr(0, plus);
        if (data::equalsNoCase(prefix, "Ctrl"))
            stroke.shift.ctrl = true;
        else if (data::equalsNoCase(prefix, "Shift"))
            stroke.shift.shift = true;
        else if (data::equalsNoCase(prefix, "Alt"))
            stroke.shift.alt = true;
        else
            return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    auto key = parseKeyName(text);
    if (!key) return std::nullopt;
    stroke.key = *key;
    return stroke;
}

std::string keyStrokeText(const KeyStroke& stroke) {
    std::string out;
    if (stroke.shift.ctrl) out += "Ctrl+";
    if (stroke.shift.shift) out += "Shift+";
    if (stroke.shift.alt) out += "Alt+";
    for (auto [text, code] : kNamedKeys)
        if (code == stroke.key) return out + std::string(text);
    if (stroke.key >= keys::F1 && stroke.key <= keys::F12)
        return out + "F" + std::to_string(stroke.key - keys::F1 + 1);
    if ((stroke.key >= '0' && stroke.key <= '9') || (stroke.key >= 'A' && stroke.key <= 'Z'))
        return out + static_cast<char>(stroke.key);
    return out + "#" + std::to_string(stroke.key);
}

KeyCode keyOfChar(char32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
    if (c == ' ') return keys::Space;
    return keys::None;
}

char32_t charOfKey(KeyCode key) {
    switch (key) {
        case keys::Enter:
            return U'\r';
        case keys::Backspace:
            return U'\b';
        case keys::Escape:
            return U'\x1b';
        default:
            return 0;
    }
}

}  // namespace pedweb::ui
