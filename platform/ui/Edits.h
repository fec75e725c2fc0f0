#pragma once
// Single-line edits: the plain edit, the masked edit and the data-bound
// edit. Typing goes through the edit's text buffer (a mask admits only what
// it allows); every change of the text raises onChange, whether typed or
// assigned from code.
//
// The data-bound edit shows its field (through the field's edit mask) and
// keeps what the user types as pending text: the first change puts a
// browsing data set into edit, the text is written to the field when the
// edit is left (before its exit event) and when the data set posts; a
// change of the field from code, a scroll or a cancel reloads the text and
// raises onChange when the text shown differs. Assigning the text from code
// behaves like typing it. Escape drops the pending text.
#include <string>
#include <string_view>

#include "ui/Control.h"
#include "ui/FieldLink.h"
#include "ui/TextBuffer.h"

namespace pedweb::ui {

class Edit : public Control {
  public:
    explicit Edit(std::string name);
    std::string_view kind() const override { return "edit"; }

    // The text as stored (a masked edit per its mask).
    std::string text() const { return buffer_.value(); }
    // As typed: raises onChange when the text changes.
    virtual void setText(std::string_view text);
    // What the control shows (literals and blanks of the mask; asterisks
    // for a password edit).
    std::string displayText() const;

    // Caret and selection, in characters of the shown text. Moving them
    // raises no event; the renderer is told ("caret").
    std::size_t caret() const { return buffer_.caret(); }
    std::size_t selectionStart() const { return buffer_.selectionStart(); }
    std::size_t selectionEnd() const { return buffer_.selectionEnd(); }
    // As the mouse places them: a masked edit's trailing blanks are no
    // text, so a click past what was typed lands after it.
    void select(std::size_t anchor, std::size_t caret);
    void selectAll();
    // What a copy takes: the selected text, nothing for a password edit.
    std::string selectedText() const;

    bool password() const { return password_; }
    void setPassword(bool on);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int chars);

    NotifyHandler onChange;

    bool acceptsFocus() const override { return true; }
    bool acceptsText() const override { return true; }
    void typeChar(char32_t c) override;
    void clearText() override;
    bool selectAllText() override {
        selectAll();
        return true;
    }
    bool handleKey(KeyCode key, ShiftState shift) override;
    void describe(PropMap& out) const override;

  protected:
    // Whether the user may change the text now.
    virtual bool userCanModify() const { return !readOnly(); }
    // Called before the first change is applied; false refuses the change
    // (a data-bound edit puts its data set into edit here).
    virtual bool beginChange() { return true; }
    virtual void afterUserChange() {}
    // Replaces the shown text; raises onChange when it differs (unless told
    // not to: a switch between display and edit form is no change).
    void showText(std::string_view value, bool raiseChange = true);
    void setMask(const EditMask& mask);
    TextBuffer& buffer() { return buffer_; }
    const TextBuffer& buffer() const { return buffer_; }
    void textChanged();

  private:
    // Applies a user's change through op on the buffer.
    template <class Op>
    void userChange(Op op);

    TextBuffer buffer_;
    bool password_ = false;
    int maxLength_ = 0;
};

class MaskEdit : public Edit {
  public:
    explicit MaskEdit(std::string name) : Edit(std::move(name)) {}
    std::string_view kind() const override { return "maskedit"; }

    const std::string& editMask() const { return buffer().mask().source(); }
    void setEditMask(std::string_view mask);
    // Every required position filled (or all empty).
    bool complete() const { return buffer().complete(); }
    void describe(PropMap& out) const override;
};

class DBEdit : public Edit {
  public:
    explicit DBEdit(std::string name);
    std::string_view kind() const override { return "dbedit"; }

    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    data::Field* field() const { return link_.field(); }

    // Typing it: auto edit, pending until the edit is left or the data set posts.
    void setText(std::string_view text) override;
    bool modified() const { return modified_; }
    // Writes the pending text to the field now.
    void updateField();

    void writeEditor() override { updateField(); }
    // Focused, the edit shows the field's edit text; elsewhere its display
    // text. Pending text stays.
    void focusEntered() override {
        if (!modified_) reload(false);
    }
    void focusLeft() override {
        if (!modified_) reload(false);
    }
    void typeChar(char32_t c) override;
    void clearText() override;
    bool handleKey(KeyCode key, ShiftState shift) override;
    void describe(PropMap& out) const override;

  protected:
    bool userCanModify() const override;
    bool beginChange() override;
    void afterUserChange() override;

  private:
    void dataEvent(data::DataEvent ev, data::Field* field);
    void reload(bool raiseChange = true);
    // The screen may change the field's mask at any time; typing uses the current one.
    void syncMask();

    FieldLink link_;
    bool modified_ = false;
};

}  // namespace pedweb::ui
