#pragma once
// Buttons. A plain button takes the focus when clicked; toolbar and lookup
// buttons do not, so clicking one never runs the exit event of the edit that
// has the focus (nor writes its pending text). A toolbar or lookup button
// that a screen makes reachable by keyboard takes the focus from Tab, and
// Space or Enter then press it; a click on it still leaves the focus be.
#include <functional>
#include <string>

#include "ui/Control.h"

namespace pedweb::data {
class DataSource;
}

namespace pedweb::ui {

class Button : public Control {
  public:
    explicit Button(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "button"; }

    NotifyHandler onClick;

    bool acceptsFocus() const override { return true; }
    bool clickable() const override { return true; }
    void click() override {
        if (onClick) onClick(*this);
    }
    void describe(PropMap& out) const override;
};

// A flat button with a glyph and a hint, on a toolbar.
class ToolbarButton : public Control {
  public:
    explicit ToolbarButton(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "toolbutton"; }

    const std::string& glyph() const { return glyph_; }
    void setGlyph(std::string name);
    bool flat() const { return flat_; }
    void setFlat(bool on);

    bool keyboardReachable() const { return keyboardReachable_; }
    void setKeyboardReachable(bool on) { keyboardReachable_ = on; }

    NotifyHandler onClick;

    bool acceptsFocus() const override { return keyboardReachable_; }
    bool focusOnClick() const override { return false; }
    bool clickable() const override { return true; }
    void click() override {
        if (onClick) onClick(*this);
    }
    void describe(PropMap& out) const override;

  private:
    std::string glyph_;
    bool flat_ = true;
    bool keyboardReachable_ = false;
};

// The search button beside a code edit. A click raises onBeforePesq (where
// the screen fills the data set; clearing the flag or raising stops it),
// refuses an empty data set with emptyError as the user's error (nothing is
// shown when emptyError is empty), lets the user pick a row through the
// host's pick dialog and, after a pick, raises onAfterPesq with the data set
// on the picked row. Copying code and name is the screen's business.
class LookupButton : public ToolbarButton {
  public:
    explicit LookupButton(std::string name) : ToolbarButton(std::move(name)) {}
    std::string_view kind() const override { return "lookupbutton"; }

    Control* associate() const { return associate_; }
    void setAssociate(Control* edit) { associate_ = edit; }
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    data::DataSource* dataSource() const { return dataSource_; }
    void setDataSource(data::DataSource* ds) { dataSource_ = ds; }
    const std::string& fieldCodigo() const { return fieldCodigo_; }
    void setFieldCodigo(std::string f) { fieldCodigo_ = std::move(f); }
    const std::string& fieldNome() const { return fieldNome_; }
    void setFieldNome(std::string f) { fieldNome_ = std::move(f); }
    const std::string& emptyError() const { return emptyError_; }
    void setEmptyError(std::string t) { emptyError_ = std::move(t); }
    bool pesqChave() const { return pesqChave_; }  // search by the key column
    void setPesqChave(bool on) { pesqChave_ = on; }

    std::function<void(LookupButton& sender, bool& proceed)> onBeforePesq;
    std::function<void(LookupButton& sender)> onAfterPesq;

    void click() override;
    void describe(PropMap& out) const override;

  private:
    Control* associate_ = nullptr;
    std::string title_, fieldCodigo_, fieldNome_, emptyError_;
    data::DataSource* dataSource_ = nullptr;
    bool pesqChave_ = false;
};

}  // namespace pedweb::ui
