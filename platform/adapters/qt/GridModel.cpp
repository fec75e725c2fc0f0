/*
 * Presents a grid's data set as a Qt table, reading texts on demand and storing none. It keeps
 * just two things between calls: the list of visible columns, which translates between the view's
 * column numbers and the grid's, and the row count last announced to the view. Both go stale when
 * the grid changes, so the owner must call columnsChanged() or contentChanged() afterwards. After
 * detach() the grid pointer is null and the queries answer as for an empty table.
 */
#include "GridModel.h"

#include "Appearance.h"
#include "data/ClientDataSet.h"
#include "ui/DBGrid.h"

namespace pedweb::qtui {

GridModel::GridModel(ui::DBGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(&grid) {
    mapColumns();
    // The starting count that contentChanged() compares against to choose between a reset and a
    // repaint.
    rows_ = rowCount();
}

void GridModel::detach() {
    beginResetModel();
    // Cleared inside the reset, so a view that asks again when it ends finds no rows or columns
    // and the grid is not touched.
    grid_ = nullptr;
    visible_.clear();
    rows_ = 0;
    endResetModel();
}

void GridModel::mapColumns() {
    visible_.clear();
    if (!grid_) return;
    // With grid columns 0, 1 and 2 and column 1 hidden, the list becomes 0, 2: view column 1 is
    // grid column 2, and grid column 1 has no view column.
    for (std::size_t i = 0; i < grid_->columns().size(); ++i)
        if (grid_->columns()[i]->visible()) visible_.push_back(static_cast<int>(i));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_) return 0;
    auto* ds = grid_->dataSet();
    if (!ds || !ds->active()) return 0;
    // The blank row counts as one row although the data set has no records, so a row number from
    // the view is not always a record number.
    return showsBlankRow() ? 1 : ds->recordCount();
}

bool GridModel::showsBlankRow() const {
    auto* ds = grid_ ? grid_->dataSet() : nullptr;
    return ds && ds->active() && ds->recordCount() == 0 &&
           grid_->hasOption(ui::GridOption::Editing) && !grid_->readOnly();
}

int GridModel::currentRow() const {
    if (!grid_) return -1;
    // A grid without a current row gives a negative number; the blank row then stands in as row 0,
    // which lets its cells be selected.
    if (grid_->row() >= 0) return grid_->row();
    return showsBlankRow() ? 0 : -1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int GridModel::gridColumn(int viewColumn) const {
    if (viewColumn < 0 || viewColumn >= static_cast<int>(visible_.size())) return -1;
    return visible_[static_cast<std::size_t>(viewColumn)];
}

int GridModel::viewColumn(int gridColumn) const {
    for (std::size_t i = 0; i < visible_.size(); ++i)
        if (visible_[i] == gridColumn) return static_cast<int>(i);
    return -1;
}

const ui::GridColumn* GridModel::columnAt(int viewColumn) const {
    int g = gridColumn(viewColumn);
    return g < 0 || !grid_ ? nullptr : &grid_->column(g);
}

bool GridModel::isSelectedCell(const QModelIndex& index) const {
    // The row is compared as the view numbers it, but the column must first be translated, since
    // selectedIndex() counts hidden columns too.
    return grid_ && index.isValid() && index.row() == currentRow() &&
           gridColumn(index.column()) == grid_->selectedIndex();
}

bool GridModel::offersPickList(const QModelIndex& index) const {
    const ui::GridColumn* c = columnAt(index.column());
    return c && !c->pickList().empty() && isSelectedCell(index) && grid_->canEditCell();
}

bool GridModel::offersEllipsis(const QModelIndex& index) const {
    const ui::GridColumn* c = columnAt(index.column());
    return c && c->button() == ui::ColumnButton::Ellipsis && isSelectedCell(index) &&
           grid_->canEditCell();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !grid_) return {};
    const ui::GridColumn* c = columnAt(index.column());
    auto* ds = grid_->dataSet();
    // The blank row ends here: its row 0 is not below a record count of 0, so its cells are empty.
    if (!c || !ds || !ds->active() || index.row() >= ds->recordCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Text being typed is held by the grid's editor, so the selected cell shows that instead
        // of the data set's value.
        if (isSelectedCell(index) && grid_->editorModified()) return qs(grid_->editorText());
        const data::Field* f = c->field();
        return f ? qs(ds->displayTextAt(index.row(), *f)) : QVariant();
    }
    if (role == Qt::ToolTipRole && isSelectedCell(index) && offersEllipsis(index))
        return QStringLiteral("Clique no botão … para pesquisar");
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        const ui::GridColumn* c = columnAt(section);
        return c ? qs(c->title()) : QVariant();
    }
    // The row indicator: the current row, and whether it is being edited.
    if (!grid_) return {};
    auto* ds = grid_->dataSet();
    // Compared with the grid's own row rather than currentRow(), so the blank row carries no mark
    // while the grid has no current row.
    if (!ds || section != grid_->row()) return QString();
    switch (ds->state()) {
        case data::DataSetState::Insert:
            return QStringLiteral("*");
        case data::DataSetState::Edit:
            return QStringLiteral("I");
        default:
            return QStringLiteral("\u25b8");
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Qt refuses to open an editor on a cell without this flag, so the pick list's combo box
    // depends on it.
    if (offersPickList(index)) f |= Qt::ItemIsEditable;
    return f;
}

void GridModel::columnsChanged() {
    beginResetModel();
    mapColumns();
    rows_ = rowCount();
    endResetModel();
}

void GridModel::contentChanged() {
    int now = rowCount();
    // A reset drops the view's selection and current cell, so the caller has to set them again; an
    // unchanged count avoids that.
    if (now != rows_) {
        // Rows came or went: the view re-reads the count; texts are read lazily.
        beginResetModel();
        rows_ = now;
        endResetModel();
        return;
    }
    // With 3 rows and 2 visible columns the range runs from cell 0,0 to cell 2,1; without rows or
    // columns there would be no valid corner to name.
    if (rows_ > 0 && !visible_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(visible_.size()) - 1),
                         {Qt::DisplayRole});
    // The row marks follow the current row and the editing state, which can change while the row
    // count stays the same.
    emit headerDataChanged(Qt::Vertical, 0, std::max(rows_ - 1, 0));
}

}  // namespace pedweb::qtui
