/*
 * Shows a data set as rows and columns and edits the selected cell through one text buffer,
 * editor_. Keys and clicks either change that buffer, which first puts the data set into edit
 * mode, or move to another cell, which first writes pending text to the field. Data events come
 * back through dataEvent, which writes the buffer on UpdateData and otherwise reloads it.
 * editorModified_ marks text not yet written; editorOpen_ decides whether caret keys move inside
 * the text or between cells. The row is the data set's own record number, so only the selected
 * column is stored here.
 */
#include "ui/DBGrid.h"

#include <algorithm>

#include <stdexcept>

#include "data/Errors.h"
#include "data/Text.h"
#include "ui/Form.h"
#include "ui/UiServices.h"

namespace pedweb::ui {

// Looked up by name at each call, so no field pointer is held across changes of the data set. Null
// without a data set or when the name is unknown.
data::Field* GridColumn::field() const {
    auto* ds = grid_.dataSet();
    return ds ? ds->findField(field_) : nullptr;
}

std::string GridColumn::title() const {
    if (!title_.empty()) return title_;
    auto* f = field();
    return f ? f->displayLabel() : field_;
}

void GridColumn::setTitle(std::string title) {
    title_ = std::move(title);
    grid_.columnChanged();
}

void GridColumn::setWidth(int w) {
    width_ = w;
    grid_.columnChanged();
}

void GridColumn::setReadOnly(bool on) {
    readOnly_ = on;
    grid_.columnChanged();
}

void GridColumn::setButton(ColumnButton b) {
    if (button_ == b) return;
    button_ = b;
    grid_.columnChanged();
}

void GridColumn::setPickList(std::vector<std::string> items) {
    pickList_ = std::move(items);
    grid_.columnChanged();
}

void GridColumn::setVisible(bool on) {
    visible_ = on;
    grid_.columnChanged();
}

DBGrid::DBGrid(std::string name)
    : Control(std::move(name)),
      link_([this](data::DataEvent ev, data::Field* f) { dataEvent(ev, f); }) {
    setColor(colors::Window);
    for (GridOption o :
         {GridOption::Editing, GridOption::Titles, GridOption::ColumnResize, GridOption::ColLines,
          GridOption::RowLines, GridOption::Tabs, GridOption::ConfirmDelete})
        setOption(o, true);
}

GridColumn& DBGrid::addColumn(std::string field, int width, std::string title) {
    // The column is owned through a pointer, so the returned reference stays valid when later
    // columns make the vector grow.
    columns_.push_back(std::make_unique<GridColumn>(*this, std::move(field)));
    GridColumn& c = *columns_.back();
    c.setWidth(width);
    if (!title.empty()) c.setTitle(std::move(title));
    if (columns_.size() == 1) loadEditor();
    return c;
}

GridColumn& DBGrid::column(int index) const {
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        throw std::out_of_range("coluna " + std::to_string(index) + " inexistente em " + name());
    return *columns_[static_cast<std::size_t>(index)];
}

// Ignores case, and the first match wins when a field has several columns. Unknown names give -1,
// which setSelectedField ignores, whereas a bad number in setSelectedIndex throws.
int DBGrid::columnIndex(std::string_view field) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (data::equalsNoCase(columns_[i]->fieldName(), field)) return static_cast<int>(i);
    }
    return -1;
}

GridColumn* DBGrid::selectedColumn() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(columns_.size())) return nullptr;
    return columns_[static_cast<std::size_t>(selected_)].get();
}

data::Field* DBGrid::selectedField() const {
    GridColumn* c = selectedColumn();
    return c ? c->field() : nullptr;
}

void DBGrid::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        throw std::out_of_range("coluna " + std::to_string(index) + " inexistente em " + name());
    moveColumn(index);
}

void DBGrid::setSelectedField(std::string_view field) {
    int index = columnIndex(field);
    if (index >= 0) moveColumn(index);
}

int DBGrid::row() const {
    auto* ds = dataSet();
    return ds && ds->active() ? ds->recNo() : -1;
}

// Maps an option to the property that observers redraw; both line options share one. Options that
// only affect key or exit handling come out as Behaviour.
Property DBGrid::propertyOf(GridOption o) {
    switch (o) {
        case GridOption::Editing: return Property::Editing;
        case GridOption::Titles: return Property::Titles;
        case GridOption::ColumnResize: return Property::ColumnResize;
        case GridOption::ColLines:
        case GridOption::RowLines: return Property::Lines;
        case GridOption::Indicator: return Property::Indicator;
        case GridOption::AlwaysShowSelection: return Property::Selection;
        case GridOption::Tabs:
        case GridOption::ConfirmDelete:
        case GridOption::CancelOnExit:
        case GridOption::Count_: break;
    }
    return Property::Behaviour;
}

void DBGrid::setOption(GridOption o, bool on) {
    if (hasOption(o) == on) return;
    options_.set(static_cast<std::size_t>(o), on);
    changed(propertyOf(o));
}

// Answers for the column and its field only. Whether the data set can really enter edit mode is
// left to link_.edit(), so callers that change text must check that too.
bool DBGrid::canEditCell() const {
    if (!hasOption(GridOption::Editing) || readOnly()) return false;
    GridColumn* c = selectedColumn();
    return c && !c->readOnly() && link_.active() && c->field() && !c->field()->readOnly();
}

void DBGrid::selectEditor(std::size_t anchor, std::size_t caret) {
    if (!canEditCell()) return;
    editorOpen_ = true;
    editor_.select(anchor, caret);
    changed(Property::Caret);
}

bool DBGrid::selectAllText() {
    if (!canEditCell()) return false;
    selectEditor(0, editor_.size());
    return true;
}

// Discards pending text: both flags are cleared before the field's value is read again. The mask
// and length limit are set first, so the value goes into a buffer already prepared for this field.
// Without a current row the cell is empty.
void DBGrid::loadEditor() {
    editorModified_ = false;
    editorOpen_ = false;
    data::Field* f = selectedField();
    editor_.setMask(EditMask::parse(f ? f->editMask() : std::string()));
    editor_.setMaxLength(f && f->type() == data::FieldType::Text ? f->size() : 0);
    bool onRow = f && link_.active() && dataSet()->recNo() >= 0;
    editor_.load(onRow ? f->editText() : std::string());
    changed(Property::Text);
}

void DBGrid::updateField() {
    if (!editorModified_) return;
    data::Field* f = selectedField();
    // Once the data set has left edit mode there is no record to take the text, so it is dropped.
    if (!f || !link_.active() || !dataSet()->editing()) {
        editorModified_ = false;
        return;
    }
    // Throwing here leaves editorModified_ set, so the incomplete text stays pending and the move
    // that asked for the write is abandoned.
    if (!editor_.complete())
        throw UserError("Preencha todas as posições obrigatórias de '" + f->displayLabel() + "'.");
    // Cleared before setText, so an UpdateData raised from within finds nothing pending and does
    // not write twice. If the field refuses the text, the flag is restored and the text remains to
    // be corrected.
    editorModified_ = false;
    try {
        f->setText(editor_.value());
    } catch (...) {
        editorModified_ = true;
        throw;
    }
}

void DBGrid::dataEvent(data::DataEvent ev, data::Field* f) {
    using data::DataEvent;
    if (ev == DataEvent::UpdateData) {
        updateField();
        return;
    }
    // A change to another field of the record must not reload this cell, which would lose what is
    // being typed.
    if (ev == DataEvent::RecordChanged && f && f != selectedField()) return;
    loadEditor();
    if (ev != DataEvent::RecordChanged) changed(Property::Row);
}

void DBGrid::moveColumn(int target) {
    if (target == selected_) return;
    // Runs before anything moves: if the field refuses the text, the selection stays.
    updateField();
    // onColExit may itself select a column. That inner call skips the exit event and completes its
    // move; the outer one then sees selected_ changed and gives up. Going from 0 to 1 with a
    // handler that selects 3 ends on 3. Reset clears the flag even when the handler throws.
    if (!inColExit_) {
        inColExit_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{inColExit_};
        int old = selected_;
        if (onColExit) onColExit(*this);
        if (selected_ != old) return;
    }
    selected_ = target;
    loadEditor();
    changed(Property::Column);
    changed(Property::Editing);
    if (onColEnter) onColEnter(*this);
}

void DBGrid::moveRow(int delta) {
    auto* ds = dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    int target = ds->recNo() + delta;
    if (target < 0 || target >= ds->recordCount()) return;
    cellClick(target, selected_);
}

void DBGrid::movePage(int direction) {
    auto* ds = dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    // Unlike moveRow, which ignores a target outside the rows, paging stops at the first or last
    // row. The isEmpty test above matters, since clamp needs its upper bound not to be below 0.
    int target = std::clamp(ds->recNo() + direction * pageRows_, 0, ds->recordCount() - 1);
    if (target != ds->recNo()) cellClick(target, selected_);
}

void DBGrid::cellClick(int row, int column) {
    auto* ds = dataSet();
    if (!ds || !ds->active()) return;
    if (row != ds->recNo()) {
        // Write the cell first so that checkBrowseMode sees the change and
        // posts rather than cancels; a dropped new row shifts the rows below.
        updateField();
        bool dropsInsert = ds->state() == data::DataSetState::Insert;
        int current = ds->recNo(), countBefore = ds->recordCount();
        ds->checkBrowseMode();
        // With a new row at 2 of five, a click on row 4 drops the new row, and the clicked record
        // is now row 3. Rows above the dropped one keep their numbers.
        if (dropsInsert && ds->recordCount() < countBefore && row > current) --row;
        if (row >= 0 && row < ds->recordCount()) ds->moveTo(row);
    }
    // The column moves last, so an exception while posting leaves it unchanged. A click within the
    // current row comes straight here and does not post the record.
    if (column != selected_) setSelectedIndex(column);
}

void DBGrid::editButtonClick() {
    if (onEditButtonClick) onEditButtonClick(*this);
}

void DBGrid::choosePickItem(const std::string& item) {
    // The edit starts before the item is loaded, because the reload it may cause would overwrite
    // the item. The item is then marked as modified and written at once through updateField, with
    // the same checks as typed text.
    if (!canEditCell() || !link_.edit()) return;
    editor_.load(item);
    editorModified_ = true;
    editorOpen_ = false;
    changed(Property::Text);
    updateField();
}

template <class Op>
void DBGrid::cellChange(Op op) {
    if (!canEditCell()) return;
    // the screen may change the field's mask on entering the column
    std::string mask = selectedField()->editMask();
    if (mask != editor_.mask().source()) editor_.setMask(EditMask::parse(mask));
    // The operation is tried on a copy first, so a key that changes nothing, such as backspace in
    // an empty cell, does not put the data set into edit mode. It runs again on the real buffer
    // below, so op must depend on nothing but the buffer it is given.
    TextBuffer trial = editor_;
    if (!op(trial) || trial.display() == editor_.display()) return;
    std::string before = editor_.display();
    std::size_t anchor = editor_.anchor(), caret = editor_.caret();
    if (!link_.edit()) return;
    if (editor_.display() != before || editor_.anchor() != anchor || editor_.caret() != caret) {
        // Starting the edit reloaded the cell: keep what the user sees,
        // caret and selection included.
        editor_.load(before);
        editor_.select(anchor, caret);
    }
    if (!op(editor_)) return;
    editorModified_ = true;
    editorOpen_ = true;
    changed(Property::Text);
}

void DBGrid::typeChar(char32_t c) {
    switch (c) {
        case U'\b':
            cellChange([](TextBuffer& b) { return b.backspace(); });
            return;
        case U'\r':
            updateField();
            return;
        case U'\x1b':
            // Escape works in two steps: the first discards the cell's pending text, and the next,
            // with nothing pending, cancels the record's edit.
            if (editorModified_)
                loadEditor();
            else if (auto* ds = dataSet(); ds && ds->editing())
                ds->cancel();
            return;
        default:
            if (c >= U' ') cellChange([c](TextBuffer& b) { return b.type(c); });
    }
}

void DBGrid::clearText() {
    cellChange([](TextBuffer& b) { return b.clear(); });
}

bool DBGrid::moveInEditor(KeyCode key, ShiftState shift) {
    // Ctrl and Alt combinations always go to the grid, so Ctrl+Home changes the row even while the
    // text is open.
    if (!editorOpen_ || shift.ctrl || shift.alt) return false;
    const std::size_t anchor = editor_.anchor(), caret = editor_.caret();
    // In "abc" with the caret at 3, Right returns false and handleKey selects the next column;
    // with Shift held, or with text selected, the key stays in the editor.
    const bool atRest = !shift.shift && !editor_.hasSelection();
    // At either end of an unselected text, Left and Right leave the cell.
    if (atRest && ((key == keys::Left && caret == 0) ||
                   (key == keys::Right && caret >= editor_.size())))
        return false;
    if (!editor_.moveCaret(key, shift.shift)) return false;
    if (editor_.anchor() != anchor || editor_.caret() != caret) changed(Property::Caret);
    return true;
}

bool DBGrid::handleKey(KeyCode key, ShiftState shift) {
    // An open editor gets the key first; what it does not use moves between cells.
    if (moveInEditor(key, shift)) return true;
    int last = static_cast<int>(columns_.size()) - 1;
    auto* ds = dataSet();
    switch (key) {
        case keys::Tab: {
            // Ctrl+Tab leaves a grid whose Tab moves between its columns.
            if (!hasOption(GridOption::Tabs) || last < 0 || shift.ctrl) return false;
            // Tab runs along the row and wraps: from the last column of row 0 it goes to column 0
            // of row 1, and Shift+Tab does the reverse. In the grid's very first or last cell the
            // key is used but nothing moves.
            if (!shift.shift) {
                if (selected_ < last)
                    setSelectedIndex(selected_ + 1);
                else if (ds && ds->active() && ds->recNo() + 1 < ds->recordCount())
                    cellClick(ds->recNo() + 1, 0);
            } else {
                if (selected_ > 0)
                    setSelectedIndex(selected_ - 1);
                else if (ds && ds->active() && ds->recNo() > 0)
                    cellClick(ds->recNo() - 1, last);
            }
            return true;
        }
        case keys::Enter: {
            // Ctrl+Enter is the selected cell's ellipsis button, for the keyboard.
            GridColumn* c = selectedColumn();
            if (!shift.ctrl || !c || c->button() != ColumnButton::Ellipsis || !canEditCell())
                return false;
            editButtonClick();
            return true;
        }
        case keys::Left:
            if (selected_ > 0) setSelectedIndex(selected_ - 1);
            return true;
        case keys::Right:
            if (selected_ < last) setSelectedIndex(selected_ + 1);
            return true;
        case keys::Up:
            moveRow(-1);
            return true;
        case keys::Down:
            moveRow(+1);
            return true;
        case keys::PageUp:
            movePage(-1);
            return true;
        case keys::PageDown:
            movePage(+1);
            return true;
        case keys::Home:
            if (shift.ctrl)
                moveRow(ds && ds->active() ? -ds->recNo() : 0);
            else if (last >= 0)
                setSelectedIndex(0);
            return true;
        case keys::End:
            // The distance is passed as a delta: from row 2 of ten, 10 - 1 - 2 = 7 leads to row 9.
            // An inactive data set gives 0, which moveRow ignores.
            if (shift.ctrl)
                moveRow(ds && ds->active() ? ds->recordCount() - 1 - ds->recNo() : 0);
            else if (last >= 0)
                setSelectedIndex(last);
            return true;
        case keys::Delete:
            if (shift.ctrl) {
                // Returning true although nothing is deleted keeps the key from being offered
                // further.
                if (readOnly() || !ds || !ds->active() || ds->isEmpty()) return true;
                if (hasOption(GridOption::ConfirmDelete)) {
                    Form* f = form();
                    UiServices* services = f ? f->services() : nullptr;
                    if (services && !services->confirm("Excluir o registro?")) return true;
                }
                ds->deleteRecord();
                return true;
            }
            cellChange([](TextBuffer& b) { return b.deleteForward(); });
            return true;
        default:
            return false;
    }
}

void DBGrid::writeEditor() {
    auto* ds = dataSet();
    // A new row nobody has touched is cancelled instead of written. Both flags are needed, since
    // text still in the editor has not reached the data set and does not show in modified().
    if (hasOption(GridOption::CancelOnExit) && ds && ds->state() == data::DataSetState::Insert &&
        !ds->modified() && !editorModified_) {
        ds->cancel();
        return;
    }
    updateField();
}

void DBGrid::describe(PropMap& out) const {
    Control::describe(out);
    PropValue::List cols;
    for (const auto& c : columns_) {
        PropValue::List pick;
        for (const auto& item : c->pickList()) pick.emplace_back(item);
        PropMap m;
        m.set("field", c->fieldName())
            .set("title", c->title())
            .set("width", c->width())
            .set("readonly", c->readOnly())
            .set("button", c->button() == ColumnButton::Ellipsis ? "ellipsis" : "none")
            .set("picklist", std::move(pick));
        cols.emplace_back(m.take());
    }
    GridColumn* sel = selectedColumn();
    // The text is that of the selected cell's editor, pending input included, so it can differ
    // from the field. Without a selected column, "column" is an empty value.
    out.set("text", editorText())
        .set("readonly", readOnly())
        .set("columns", std::move(cols))
        .set("row", row())
        .set("column", sel ? PropValue(sel->fieldName()) : PropValue())
        .set("datasource", dataSource() ? dataSource()->name() : std::string())
        .set("editing", canEditCell());
}

}  // namespace pedweb::ui
