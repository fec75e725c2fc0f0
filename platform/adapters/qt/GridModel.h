#pragma once
// A Qt item model over a data grid of the control model: one row per row of
// its data set, one column per visible grid column. Texts are read on demand
// through the data set's row display texts, without moving the current
// record, so a grid of 100 000 rows costs only what is on screen. The cell
// being edited shows the grid's editor text.
#include <QAbstractTableModel>
#include <QRect>
#include <vector>

namespace pedweb::ui {
class DBGrid;
class GridColumn;
}  // namespace pedweb::ui

namespace pedweb::qtui {

class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(ui::DBGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The model's grid changed: columns (reset), rows or texts.
    void columnsChanged();
    void contentChanged();
    // The grid is going: the model shows nothing from now on.
    void detach();

    // Grid column index of a view column, and back (-1 when hidden).
    int gridColumn(int viewColumn) const;
    int viewColumn(int gridColumn) const;
    const ui::GridColumn* columnAt(int viewColumn) const;
    // Whether the cell is the selected one and a pick list may be opened on it.
    bool offersPickList(const QModelIndex& index) const;
    bool offersEllipsis(const QModelIndex& index) const;
    bool isSelectedCell(const QModelIndex& index) const;
    // An empty list that can be edited shows one blank row: the place where
    // a person begins its first row (the lookup buttons included).
    bool showsBlankRow() const;
    // The view row of the grid's current row: the blank row on an empty
    // list, -1 when there is none.
    int currentRow() const;
    // The grid shown; null once it is gone.
    const ui::DBGrid* grid() const { return grid_; }

  private:
    void mapColumns();

    ui::DBGrid* grid_;
    std::vector<int> visible_;  // view column -> grid column
    int rows_ = 0;
};

// The small button a selected cell shows at its right (ellipsis or pick list).
QRect cellButtonRect(const QRect& cell);

}  // namespace pedweb::qtui
