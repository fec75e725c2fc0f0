#include "ui/Menus.h"

#include <stdexcept>

#include "data/Utf8.h"

namespace pedweb::ui {

void MenuItem::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    changed(Property::Checked);
}

void MenuItem::setShortcut(std::string text) {
    std::optional<KeyStroke> key;
    if (!text.empty()) {
        key = parseKeyStroke(text);
        if (!key) throw std::invalid_argument("atalho inválido: " + text);
    }
    shortcut_ = std::move(text);
    shortcutKey_ = key;
    changed(Property::Shortcut);
}

char32_t MenuItem::accelerator() const {
    std::u32string text = data::decodeUtf8(caption());
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != U'&') continue;
        if (text[i + 1] != U'&') return text[i + 1];
        ++i;  // "&&" is a literal '&'
    }
    return 0;
}

void MenuItem::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption()).set("checked", checked_).set("shortcut", shortcut_);
}

}  // namespace pedweb::ui
