/*
 * Edit keeps its text, caret and mask in a TextBuffer and sends typing, deleting and clearing
 * through userChange, which asks userCanModify and beginChange before altering the buffer and
 * calls afterUserChange once it has. DBEdit fills in these hooks: beginChange puts the data set
 * into edit and afterUserChange sets modified_. Pending text then stays in the buffer until
 * updateField writes it to the field or reload replaces it with what the field holds.
 */
#include "ui/Edits.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/Text.h"
#include "ui/Form.h"

namespace pedweb::ui {

Edit::Edit(std::string name) : Control(std::move(name)) {
    setColor(colors::Window);
}

void Edit::setText(std::string_view text) {
    showText(text);
}

void Edit::showText(std::string_view value, bool raiseChange) {
    std::string before = buffer_.display();
    buffer_.load(value);
    if (buffer_.display() == before) return;
    if (raiseChange)
        textChanged();
    else
        changed(Property::Text);
}

std::string Edit::displayText() const {
    std::string shown = buffer_.display();
    if (!password_) return shown;
    return std::string(data::utf8Length(shown), '*');
}

void Edit::select(std::size_t anchor, std::size_t caret) {
    std::size_t oldAnchor = buffer_.anchor(), oldCaret = buffer_.caret();
    // In a masked edit the caret and anchor go no further than contentEnd, so a click past it
    // lands there.
    if (!buffer_.mask().empty()) {
        const std::size_t end = buffer_.contentEnd();
        anchor = std::min(anchor, end);
        caret = std::min(caret, end);
    }
    buffer_.select(anchor, caret);
    if (buffer_.anchor() != oldAnchor || buffer_.caret() != oldCaret) changed(Property::Caret);
}

void Edit::selectAll() {
    std::size_t oldAnchor = buffer_.anchor(), oldCaret = buffer_.caret();
    buffer_.selectAll();
    if (buffer_.anchor() != oldAnchor || buffer_.caret() != oldCaret) changed(Property::Caret);
}

std::string Edit::selectedText() const {
    // The buffer holds the real characters even in password mode, so the selection is withheld
    // rather than starred.
    return password_ ? std::string() : buffer_.selectedText();
}

void Edit::setPassword(bool on) {
    if (password_ == on) return;
    password_ = on;
    changed(Property::Text);
}

void Edit::setMaxLength(int chars) {
    maxLength_ = chars;
    buffer_.setMaxLength(chars);
}

void Edit::setMask(const EditMask& mask) {
    std::string before = buffer_.display();
    buffer_.setMask(mask);
    changed(Property::Mask);
    if (buffer_.display() != before) changed(Property::Text);
}

void Edit::textChanged() {
    changed(Property::Text);
    if (onChange) onChange(*this);
}

// The operation runs first on a copy, so a key that changes nothing never puts the data set into
// edit. It may run twice and must therefore act on nothing but the buffer it is given.
template <class Op>
void Edit::userChange(Op op) {
    if (!userCanModify()) return;
    TextBuffer trial = buffer_;
    if (!op(trial)) return;
    if (trial.display() == buffer_.display()) {
        buffer_ = trial;  // only the caret moved (over a literal, or a blank selection)
        changed(Property::Caret);
        return;
    }
    std::string before = buffer_.display();
    std::size_t anchor = buffer_.anchor(), caret = buffer_.caret();
    if (!beginChange()) return;
    // The old caret is restored only if the text is still the same; in a different text its
    // offsets may mean nothing.
    if (buffer_.display() == before) buffer_.select(anchor, caret);  // a reload moves the caret
    // beginChange may have reloaded the buffer, so the operation can fail now although the trial
    // succeeded.
    if (!op(buffer_)) return;
    // Comes before textChanged, so that an onChange handler already finds the edit marked as
    // modified.
    afterUserChange();
    textChanged();
}

void Edit::typeChar(char32_t c) {
    if (c == U'\b') {
        userChange([](TextBuffer& b) { return b.backspace(); });
    } else if (c >= U' ') {
        userChange([c](TextBuffer& b) { return b.type(c); });
    }
}

void Edit::clearText() {
    userChange([](TextBuffer& b) { return b.clear(); });
}

bool Edit::handleKey(KeyCode key, ShiftState shift) {
    const std::size_t anchor = buffer_.anchor(), caret = buffer_.caret();
    // Delete counts as handled even when nothing was removed; other keys are handled only if
    // moveCaret takes them.
    if (key == keys::Delete) {
        userChange([](TextBuffer& b) { return b.deleteForward(); });
        return true;
    }
    if (!buffer_.moveCaret(key, shift.shift)) return false;
    if (buffer_.anchor() != anchor || buffer_.caret() != caret) changed(Property::Caret);
    return true;
}

void Edit::describe(PropMap& out) const {
    Control::describe(out);
    out.set("text", displayText()).set("readonly", readOnly());
}

void MaskEdit::setEditMask(std::string_view mask) {
    setMask(EditMask::parse(mask));
}

void MaskEdit::describe(PropMap& out) const {
    Edit::describe(out);
    out.set("mask", editMask());
}

DBEdit::DBEdit(std::string name)
    : Edit(std::move(name)),
      link_([this](data::DataEvent ev, data::Field* f) { dataEvent(ev, f); }) {}

bool DBEdit::userCanModify() const {
    return !readOnly() && link_.canModify();
}

bool DBEdit::beginChange() {
    return link_.edit();
}

void DBEdit::afterUserChange() {
    modified_ = true;
}

void DBEdit::syncMask() {
    data::Field* f = field();
    std::string mask = f ? f->editMask() : std::string();
    // Comparing the sources avoids setting an unchanged mask again before each key.
    if (mask != buffer().mask().source()) setMask(EditMask::parse(mask));
}

void DBEdit::typeChar(char32_t c) {
    if (c == U'\x1b') {  // Escape: back to what the field holds
        if (modified_) reload();
        return;
    }
    syncMask();
    Edit::typeChar(c);
}

void DBEdit::clearText() {
    syncMask();
    Edit::clearText();
}

bool DBEdit::handleKey(KeyCode key, ShiftState shift) {
    syncMask();
    return Edit::handleKey(key, shift);
}

void DBEdit::setText(std::string_view text) {
    // Text set while the link cannot modify is only shown: modified_ stays as it was, so this call
    // marks nothing for writing.
    if (!link_.canModify()) {
        showText(text);
        return;
    }
    // Taken before link_.edit(), which may reload the buffer, so the comparison is with what was
    // shown at the start.
    std::string before = buffer().display();
    link_.edit();
    buffer().load(text);
    modified_ = true;
    if (buffer().display() != before) textChanged();
}

void DBEdit::updateField() {
    if (!modified_) return;
    data::Field* f = field();
    if (!f) {
        modified_ = false;
        return;
    }
    // Throws with modified_ still true, so the incomplete text stays in the edit and is checked
    // again at the next update.
    if (!buffer().complete())
        throw UserError("Preencha todas as posições obrigatórias de '" + f->displayLabel() + "'.");
    // Cleared before the write so that an UpdateData raised during setText finds nothing pending;
    // a failed write sets it again.
    modified_ = false;
    try {
        f->setText(buffer().value());
    } catch (...) {
        modified_ = true;
        throw;
    }
}

void DBEdit::reload(bool raiseChange) {
    modified_ = false;
    data::Field* f = field();
    setMask(EditMask::parse(f ? f->editMask() : std::string()));
    setMaxLength(f && f->type() == data::FieldType::Text ? f->size() : 0);
    std::string value;
    // The focused edit shows the field's editText, otherwise its displayText. An empty data set
    // shows nothing unless it is editing, as when a first record is being inserted.
    if (f && link_.active() && !link_.dataSet()->isEmpty())
        value = focused() ? f->editText() : f->displayText();
    else if (f && link_.active() && link_.dataSet()->editing())
        value = f->editText();
    showText(value, raiseChange);
}

void DBEdit::dataEvent(data::DataEvent ev, data::Field* f) {
    using data::DataEvent;
    if (ev == DataEvent::UpdateData) {
        updateField();
        return;
    }
    // A change to another field must not reload this edit, since reload drops the text still
    // pending here.
    if (ev == DataEvent::RecordChanged && f && f != field()) return;
    reload();
}

void DBEdit::describe(PropMap& out) const {
    Edit::describe(out);
    out.set("datasource", dataSource() ? dataSource()->name() : std::string())
        .set("field", dataField())
        .set("mask", buffer().mask().source());
}

}  // namespace pedweb::ui
