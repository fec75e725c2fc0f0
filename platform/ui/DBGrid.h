#pragma once
// The data-aware grid with persistent columns. The grid shows its data
// set's rows; the current row is the data set's, the selected column the
// grid's. The selected cell has an editor text: typing goes there (a
// browsing data set goes into edit first), and the text is written to the
// field when the column is left (before onColExit), when the row changes,
// when the grid loses the focus and when the data set posts.
//
// Keys, as a person expects of a data grid here:
//   Tab / Shift+Tab  next / previous column (with the Tabs option), wrapping
//                    to the next / previous row at the ends
//   Left / Right     previous / next column;  Home / End  first / last column
//   Up / Down        previous / next row, the pending edit posted as any row
//                    move posts it; Down on the last row does nothing (no
//                    new row is appended)
//   Ctrl+Home / End  first / last row
//   PageUp / Down    a page of rows up / down (as many as the grid shows),
//                    stopping at the first / last row
//   Enter            writes the cell text to its field; the row is not posted
//   Ctrl+Enter       the selected cell's ellipsis button (a lookup column)
//   Escape           drops the cell's pending text; with none, cancels the
//                    data set's edit or insert
//   Ctrl+Delete      deletes the current row (asked first with ConfirmDelete)
//   Backspace/Delete edit the cell text
// Once the person has typed in the cell or placed the caret in it (the
// editor is open), Left / Right / Home / End (with Shift: selecting) move
// the caret in the cell text instead; Left at its start and Right at its
// end, with nothing selected, still move to the neighbouring column.
// Selecting a column, by the user or from code, writes the cell, raises
// onColExit (a handler that raises keeps the column; one that selects
// another column wins) and then onColEnter.
#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"
#include "ui/FieldLink.h"
#include "ui/TextBuffer.h"

namespace pedweb::ui {

class DBGrid;

enum class ColumnButton { None, Ellipsis };

class GridColumn {
  public:
    GridColumn(DBGrid& grid, std::string field) : grid_(grid), field_(std::move(field)) {}

    const std::string& fieldName() const { return field_; }
    data::Field* field() const;
    // The title given, else the field's display label.
    std::string title() const;
    void setTitle(std::string title);
    int width() const { return width_; }
    void setWidth(int w);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    ColumnButton button() const { return button_; }
    void setButton(ColumnButton b);
    const std::vector<std::string>& pickList() const { return pickList_; }
    void setPickList(std::vector<std::string> items);
    bool visible() const { return visible_; }
    void setVisible(bool on);

  private:
    DBGrid& grid_;
    std::string field_, title_;
    int width_ = 64;
    bool readOnly_ = false, visible_ = true;
    ColumnButton button_ = ColumnButton::None;
    std::vector<std::string> pickList_;
};

enum class GridOption {
    Editing,  // cells can be edited
    Titles,
    ColumnResize,
    ColLines,
    RowLines,
    Tabs,  // Tab moves between columns
    AlwaysShowSelection,
    ConfirmDelete,  // Ctrl+Delete asks first
    CancelOnExit,   // an untouched new row is dropped when the grid loses the focus
    Indicator,
    Count_
};

class DBGrid : public Control {
  public:
    explicit DBGrid(std::string name);
    std::string_view kind() const override { return "grid"; }

    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    data::ClientDataSet* dataSet() const { return link_.dataSet(); }

    GridColumn& addColumn(std::string field, int width = 64, std::string title = {});
    const std::vector<std::unique_ptr<GridColumn>>& columns() const { return columns_; }
    GridColumn& column(int index) const;
    int columnIndex(std::string_view field) const;  // -1 when no column shows it

    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    GridColumn* selectedColumn() const;
    data::Field* selectedField() const;
    void setSelectedField(std::string_view field);  // a field without a column is ignored
    int row() const;                                // the data set's current row, -1 for none
    // How many rows PageUp and PageDown move: the rows the grid shows.
    void setPageRows(int rows) { pageRows_ = rows > 0 ? rows : 1; }

    bool hasOption(GridOption o) const { return options_.test(static_cast<std::size_t>(o)); }
    void setOption(GridOption o, bool on);
    // The property an option's change is reported as.
    static Property propertyOf(GridOption o);
    // Whether the selected cell can be edited now (the snapshot's "editing").
    bool canEditCell() const;

    // The selected cell's editor.
    std::string editorText() const { return editor_.display(); }
    std::size_t editorCaret() const { return editor_.caret(); }
    std::size_t editorSelectionStart() const { return editor_.selectionStart(); }
    std::size_t editorSelectionEnd() const { return editor_.selectionEnd(); }
    bool editorOpen() const { return editorOpen_; }
    // The caret placed in the selected cell (a click on it): the editor opens.
    void selectEditor(std::size_t anchor, std::size_t caret);
    bool editorModified() const { return editorModified_; }
    void updateField();  // writes the pending cell text now

    NotifyHandler onColEnter, onColExit, onEditButtonClick;

    // A click on a cell: the data set moves to the row (its pending edit
    // posted as a move does), then the grid to the column.
    void cellClick(int row, int column);
    // The ellipsis button of the selected cell.
    void editButtonClick();
    // An item of the selected column's pick list chosen: it becomes the
    // cell's value at once (through the field's set-text handler), as the
    // list offers it, not typed through the key rules.
    void choosePickItem(const std::string& item);

    bool acceptsFocus() const override { return true; }
    bool acceptsText() const override { return true; }
    void typeChar(char32_t c) override;
    void clearText() override;
    bool handleKey(KeyCode key, ShiftState shift) override;
    // The selected cell's whole text, in its editor (when the cell can be edited).
    bool selectAllText() override;
    void writeEditor() override;
    void describe(PropMap& out) const override;

    void columnChanged() { changed(Property::Columns); }

  private:
    void dataEvent(data::DataEvent ev, data::Field* field);
    void loadEditor();
    void moveColumn(int target);
    void moveRow(int delta);
    void movePage(int direction);
    // The caret keys inside an open editor; false when they are the grid's.
    bool moveInEditor(KeyCode key, ShiftState shift);
    template <class Op>
    void cellChange(Op op);

    FieldLink link_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    int selected_ = 0;
    int pageRows_ = 10;
    bool inColExit_ = false;
    std::bitset<static_cast<std::size_t>(GridOption::Count_)> options_;
    TextBuffer editor_;
    bool editorModified_ = false;
    bool editorOpen_ = false;
};

}  // namespace pedweb::ui
