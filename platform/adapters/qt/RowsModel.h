#pragma once
// The rows of a data set for the host's pick dialogs: the given columns (or
// every visible field), read through the row display texts, optionally with
// a mark column in front for the rows the user ticks. The data set's own
// mark field (IDMARCADO) is that column: its "S" rows start marked and it
// is not shown a second time as text.
#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "host/FrontEnd.h"

namespace pedweb::data {
class ClientDataSet;
class Field;
}  // namespace pedweb::data

namespace pedweb::qtui {

class RowsModel : public QAbstractTableModel {
  public:
    RowsModel(data::ClientDataSet& ds, const std::vector<host::DialogColumn>& columns, bool marks,
              QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool hasMarks() const { return marks_.has_value(); }
    void toggle(int row);
    // Marks or unmarks the given rows (those the filter shows).
    void mark(const std::vector<int>& rows, bool on);
    std::vector<int> markedRows() const;
    int markedCount() const;

  private:
    struct Column {
        const data::Field* field;
        QString title;
    };
    data::ClientDataSet& ds_;
    std::vector<Column> columns_;
    std::optional<std::vector<bool>> marks_;
};

}  // namespace pedweb::qtui
