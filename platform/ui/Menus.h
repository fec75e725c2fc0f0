#pragma once
// A form's main menu and its entries. An entry's caption carries its
// accelerator after '&' ("&Produtos"); "-" makes a separator. A usable entry
// whose shortcut ("Ctrl+A") is pressed in any control of the form is clicked
// before the control sees the key.
#include <optional>
#include <string>

#include "ui/Control.h"

namespace pedweb::ui {

class Menu : public Control {
  public:
    explicit Menu(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "menu"; }
};

class MenuItem : public Control {
  public:
    explicit MenuItem(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "menuitem"; }

    bool separator() const { return caption() == "-"; }
    bool checked() const { return checked_; }
    void setChecked(bool on);
    const std::string& shortcut() const { return shortcut_; }
    void setShortcut(std::string text);  // "" for none; throws for a key it cannot parse
    std::optional<KeyStroke> shortcutKey() const { return shortcutKey_; }
    // The accelerator letter of the caption, or 0.
    char32_t accelerator() const;

    NotifyHandler onClick;

    // An entry with entries of its own opens them: it does nothing itself.
    bool clickable() const override { return !separator() && children().empty(); }
    void click() override {
        if (onClick) onClick(*this);
    }
    void describe(PropMap& out) const override;

  private:
    bool checked_ = false;
    std::string shortcut_;
    std::optional<KeyStroke> shortcutKey_;
};

}  // namespace pedweb::ui
