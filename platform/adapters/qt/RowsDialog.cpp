#include "RowsDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "Appearance.h"
#include "RowsModel.h"
#include "data/ClientDataSet.h"
#include "host/DialogRows.h"
#include "data/Text.h"

namespace pedweb::qtui {

namespace {

// The rows whose text, in any column, contains the filter, letter case and
// accents aside ("joao" finds "João", "JOÃO" finds "Joao").
class FoldedFilter : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFilterText(const QString& text) {
        folded_ = data::foldForSearch(text.toStdString());
        invalidateRowsFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (folded_.empty()) return true;
        const QAbstractItemModel* rows = sourceModel();
        for (int c = 0; c < rows->columnCount(parent); ++c) {
            const QString text = rows->index(row, c, parent).data(Qt::DisplayRole).toString();
            if (!text.isEmpty() &&
                data::foldForSearch(text.toStdString()).find(folded_) != std::string::npos)
                return true;
        }
        return false;
    }

  private:
    std::string folded_;
};

// Keys typed in the table go to the filter; Up/Down in the filter move the
// highlighted row. In a pick list Space in the list marks the highlighted
// row (in the filter it is typed, so a filter can have two words),
// "Marcar todos" marks the rows the filter shows, and the count of marked
// rows is always in sight.
class RowsDialog : public QDialog {
  public:
    RowsDialog(QWidget* parent, const QString& title, data::ClientDataSet& ds,
               const std::vector<host::DialogColumn>& columns, bool marks)
        : QDialog(parent), rows_(ds, columns, marks, this) {
        setWindowTitle(title.isEmpty() ? QStringLiteral("Pesquisa") : title);
        setModal(true);
        resize(640, 420);
        auto* box = new QVBoxLayout(this);
        auto* hint = new QLabel(marks ? QStringLiteral("Digite para filtrar; na lista, Espaço marca a linha.")
                                      : QStringLiteral("Digite para filtrar; Enter escolhe."),
                                this);
        filter_ = new QLineEdit(this);
        filter_->setPlaceholderText(QStringLiteral("Filtrar"));
        filter_->setClearButtonEnabled(true);
        proxy_.setSourceModel(&rows_);
        table_ = new QTableView(this);
        table_->setModel(&proxy_);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->verticalHeader()->hide();
        table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table_->horizontalHeader()->setStretchLastSection(true);
        table_->setWordWrap(false);
        buttons_ = new QDialogButtonBox(this);
        buttons_->addButton(marks ? QStringLiteral("Confirmar") : QStringLiteral("Escolher"),
                            QDialogButtonBox::AcceptRole);
        buttons_->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        if (marks) {
            auto* all =
                buttons_->addButton(QStringLiteral("Marcar todos"), QDialogButtonBox::ActionRole);
            auto* none = buttons_->addButton(QStringLiteral("Desmarcar todos"),
                                             QDialogButtonBox::ActionRole);
            all->setObjectName(QStringLiteral("markShown"));
            none->setObjectName(QStringLiteral("unmarkShown"));
            all->setToolTip(QStringLiteral("Marca as linhas mostradas pelo filtro"));
            none->setToolTip(QStringLiteral("Desmarca as linhas mostradas pelo filtro"));
            connect(all, &QPushButton::clicked, this, [this] { rows_.mark(shownRows(), true); });
            connect(none, &QPushButton::clicked, this, [this] { rows_.mark(shownRows(), false); });
            count_ = new QLabel(this);
            count_->setObjectName(QStringLiteral("markedCount"));
            connect(&rows_, &QAbstractItemModel::dataChanged, this, [this] { showCount(); });
            connect(&proxy_, &QAbstractItemModel::modelReset, this, [this] { showCount(); });
            connect(&proxy_, &QAbstractItemModel::rowsInserted, this, [this] { showCount(); });
            connect(&proxy_, &QAbstractItemModel::rowsRemoved, this, [this] { showCount(); });
        }
        box->addWidget(hint);
        box->addWidget(filter_);
        box->addWidget(table_, 1);
        if (count_) box->addWidget(count_);
        box->addWidget(buttons_);
        connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
            proxy_.setFilterText(text);
            highlight(0);
        });
        connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
            if (rows_.hasMarks() && at.column() == 0) return;
            accept();
        });
        filter_->installEventFilter(this);
        table_->installEventFilter(this);
        for (int c = 0; c < proxy_.columnCount(); ++c) table_->resizeColumnToContents(c);
        fitToColumns();
        // Start on the data set's current row, as the user left it.
        int current = ds.recNo();
        highlight(current >= 0 ? proxy_.mapFromSource(rows_.index(current, 0)).row() : 0);
        showCount();
        filter_->setFocus();
    }

    RowsModel& rows() { return rows_; }
    // The data-set row highlighted, or -1.
    int chosenRow() const {
        QModelIndex at = table_->currentIndex();
        return at.isValid() ? proxy_.mapToSource(at).row() : -1;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        int row = table_->currentIndex().row();
        switch (key->key()) {
            case Qt::Key_Up:
                highlight(row - 1);
                return true;
            case Qt::Key_Down:
                highlight(row + 1);
                return true;
            case Qt::Key_PageUp:
                highlight(row - 10);
                return true;
            case Qt::Key_PageDown:
                highlight(row + 10);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (chosenRow() >= 0 || rows_.hasMarks()) accept();
                return true;
            case Qt::Key_Space:
                if (rows_.hasMarks() && watched == table_) {
                    rows_.toggle(chosenRow());
                    return true;
                }
                break;
            default:
                break;
        }
        if (watched == table_ && !key->text().isEmpty() && key->text()[0].isPrint()) {
            filter_->setFocus();
            filter_->insert(key->text());
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }

  private:
    void highlight(int row) {
        int count = proxy_.rowCount();
        if (count == 0) return;
        row = std::clamp(row, 0, count - 1);
        QModelIndex at = proxy_.index(row, 0);
        table_->selectionModel()->setCurrentIndex(
            at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollTo(at);
        table_->horizontalScrollBar()->setValue(0);  // the first column (the marks) in sight
    }

    // The data-set rows the filter shows now.
    std::vector<int> shownRows() const {
        std::vector<int> rows;
        for (int r = 0; r < proxy_.rowCount(); ++r)
            rows.push_back(proxy_.mapToSource(proxy_.index(r, 0)).row());
        return rows;
    }

    void showCount() {
        if (!count_) return;
        const int marked = rows_.markedCount();
        count_->setText(marked == 1 ? QStringLiteral("1 linha marcada de %1 (%2 mostradas)")
                                          .arg(rows_.rowCount())
                                          .arg(proxy_.rowCount())
                                    : QStringLiteral("%1 linhas marcadas de %2 (%3 mostradas)")
                                          .arg(marked)
                                          .arg(rows_.rowCount())
                                          .arg(proxy_.rowCount()));
    }

    // Wide enough for the columns as sized, within the screen.
    void fitToColumns() {
        int width = table_->frameWidth() * 2 + table_->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < proxy_.columnCount(); ++c) width += table_->columnWidth(c);
        width += layout()->contentsMargins().left() + layout()->contentsMargins().right();
        const QScreen* screen = this->screen();
        const int most = screen ? screen->availableGeometry().width() * 9 / 10 : 1200;
        resize(std::clamp(width, 480, most), height());
    }

    RowsModel rows_;
    FoldedFilter proxy_;
    QLineEdit* filter_;
    QTableView* table_;
    QDialogButtonBox* buttons_;
    QLabel* count_ = nullptr;
};

}  // namespace

std::optional<int> runLookupDialog(QWidget* parent, const host::LookupRequest& request) {
    RowsDialog dialog(parent, qs(request.title), *request.dataSet, request.columns, false);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    int row = dialog.chosenRow();
    if (row < 0) return std::nullopt;
    return row;
}

std::optional<std::vector<int>> runPickListDialog(QWidget* parent,
                                                  const host::PickListRequest& request) {
    RowsDialog dialog(parent, qs(request.title), *request.dataSet, request.columns, true);
    dialog.rows().mark(host::startMarkedRows(request), true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.rows().markedRows();
}

}  // namespace pedweb::qtui
