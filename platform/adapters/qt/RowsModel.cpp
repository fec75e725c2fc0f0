#include "RowsModel.h"

#include <algorithm>

#include "Appearance.h"
#include "data/ClientDataSet.h"

namespace pedweb::qtui {

namespace {

constexpr const char* kMarkField = "IDMARCADO";

}  // namespace

RowsModel::RowsModel(data::ClientDataSet& ds, const std::vector<host::DialogColumn>& columns,
                     bool marks, QObject* parent)
    : QAbstractTableModel(parent), ds_(ds) {
    const data::Field* markField = ds.findField(kMarkField);
    auto shown = [&](const data::Field* f) { return !(marks && f == markField); };
    for (const host::DialogColumn& c : columns)
        if (const data::Field* f = ds.findField(c.field); f && shown(f))
            columns_.push_back({f, qs(c.title.empty() ? f->displayLabel() : c.title)});
    if (columns_.empty())
        for (const auto& f : ds.fields())
            if (f->visible() && shown(f.get())) columns_.push_back({f.get(), qs(f->displayLabel())});
    if (!marks) return;
    marks_.emplace(static_cast<std::size_t>(ds.recordCount()), false);
    if (markField && ds.active())
        for (int r = 0; r < ds.recordCount(); ++r)
            (*marks_)[static_cast<std::size_t>(r)] = ds.displayTextAt(r, *markField) == "S";
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !ds_.active() ? 0 : ds_.recordCount();
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + (marks_ ? 1 : 0);
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    int col = index.column();
    if (marks_) {
        if (col == 0)
            return role == Qt::CheckStateRole
                       ? QVariant((*marks_)[static_cast<std::size_t>(index.row())] ? Qt::Checked
                                                                                   : Qt::Unchecked)
                       : QVariant();
        --col;
    }
    if (role != Qt::DisplayRole) return {};
    return qs(ds_.displayTextAt(index.row(), *columns_[static_cast<std::size_t>(col)].field));
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!marks_ || index.column() != 0 || role != Qt::CheckStateRole) return false;
    (*marks_)[static_cast<std::size_t>(index.row())] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (marks_) {
        if (section == 0) return QStringLiteral("Marcar");
        --section;
    }
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return columns_[static_cast<std::size_t>(section)].title;
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (marks_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

void RowsModel::toggle(int row) {
    if (!marks_ || row < 0 || row >= rowCount()) return;
    std::vector<bool>::reference mark = (*marks_)[static_cast<std::size_t>(row)];
    mark = !mark;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void RowsModel::mark(const std::vector<int>& rows, bool on) {
    if (!marks_ || rows.empty()) return;
    for (int r : rows)
        if (r >= 0 && r < rowCount()) (*marks_)[static_cast<std::size_t>(r)] = on;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

int RowsModel::markedCount() const {
    return marks_ ? static_cast<int>(std::count(marks_->begin(), marks_->end(), true)) : 0;
}

std::vector<int> RowsModel::markedRows() const {
    std::vector<int> out;
    if (!marks_) return out;
    for (std::size_t i = 0; i < marks_->size(); ++i)
        if ((*marks_)[i]) out.push_back(static_cast<int>(i));
    return out;
}

}  // namespace pedweb::qtui
