// Data grids as table views over GridModel. Clicking a cell is the model's
// cell click (ui::gridCell: the data set moves, a pending edit is posted,
// the column's exit and enter events run); keys and typing go to the grid
// (ui::pressKey, ui::typeText); the small button in the selected cell of an
// ellipsis column is ui::gridEditButton; a pick-list cell opens a list
// whose choice is typed into the cell. The view's current cell is always
// the model's.
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "GridModel.h"
#include "ui/Actions.h"
#include "ui/DBGrid.h"

namespace pedweb::qtui {

QRect cellButtonRect(const QRect& cell) {
    constexpr int width = 18;
    return {cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2};
}

namespace {


QRect buttonRect(const QRect& cell) { return cellButtonRect(cell); }

// Paints the cell button and offers the pick list as a combo box.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(GridModel& model, std::function<void(std::string)> choose, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), choose_(std::move(choose)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const bool ellipsis = model_.offersEllipsis(index);
        if (!ellipsis && !model_.offersPickList(index)) return;
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.text = ellipsis ? QStringLiteral("…") : QStringLiteral("▾");
        QWidget* w = qobject_cast<QWidget*>(parent());
        QStyle* style = w ? w->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const ui::GridColumn* c = model_.columnAt(index.column());
        if (!c) return nullptr;
        auto* combo = new QComboBox(parent);
        for (const std::string& item : c->pickList()) combo->addItem(qs(item));
        combo->setCurrentText(index.data().toString());
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo] {
            emit const_cast<GridDelegate*>(this)->commitData(combo);
            emit const_cast<GridDelegate*>(this)->closeEditor(combo);
        });
        QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        return combo;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        choose_(combo->currentText().toStdString());
    }

  private:
    GridModel& model_;
    std::function<void(std::string)> choose_;
};

class GridBinding : public ControlBinding {
  public:
    GridBinding(FormView& view, ui::DBGrid& grid) : ControlBinding(view, grid), grid_(grid) {
        table_ = new QTableView;
        table_->setObjectName(qs(grid.name()));
        model_ = new GridModel(grid, table_);
        table_->setModel(model_);
        table_->setItemDelegate(new GridDelegate(
            *model_, [this](std::string item) { choosePick(std::move(item)); }, table_));
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        table_->setSelectionBehavior(QAbstractItemView::SelectItems);
        table_->setFocusPolicy(Qt::StrongFocus);
        table_->setTabKeyNavigation(false);
        table_->setWordWrap(false);
        table_->setCornerButtonEnabled(false);
        QHeaderView* rows = table_->verticalHeader();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setDefaultSectionSize(table_->fontMetrics().height() + 6);
        rows->setSectionsClickable(false);
        rows->setFixedWidth(18);
        table_->horizontalHeader()->setSectionsClickable(false);
        table_->horizontalHeader()->setHighlightSections(false);
        watch(*table_);
        watch(*table_->viewport());
    }
    QWidget* widget() const override { return table_; }

    void refresh(std::string_view property) override {
        ControlBinding::refresh(property);
        const bool all = property.empty();
        if (all || property == "columns") {
            model_->columnsChanged();
            applyWidths();
        }
        if (all || property == "editing" || property == "readonly") {
            const bool titles = grid_.hasOption(ui::GridOption::Titles);
            table_->horizontalHeader()->setVisible(titles);
            table_->setShowGrid(grid_.hasOption(ui::GridOption::ColLines) ||
                                grid_.hasOption(ui::GridOption::RowLines));
            table_->horizontalHeader()->setSectionResizeMode(
                grid_.hasOption(ui::GridOption::ColumnResize) ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
        }
        if (all || property == "row" || property == "text" || property == "column" ||
            property == "editing")
            scheduleContent();
    }

    void detach() override { model_->detach(); }

  protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    bool clickActs() const override { return true; }

    bool handleEvent(QObject* watched, QEvent* event) override {
        if (watched == table_->viewport()) {
            if (event->type() == QEvent::MouseButtonPress)
                return mousePress(*static_cast<QMouseEvent*>(event));
            if (event->type() == QEvent::MouseButtonDblClick) {
                auto* me = static_cast<QMouseEvent*>(event);
                QModelIndex at = table_->indexAt(me->position().toPoint());
                if (model_->offersPickList(at)) table_->edit(at);
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove)
                return true;  // no rubber-band selection
            return false;
        }
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    bool mousePress(QMouseEvent& me) {
        QModelIndex at = table_->indexAt(me.position().toPoint());
        if (me.button() != Qt::LeftButton) return true;
        if (!at.isValid()) {
            this->view().act([g = &grid_] { ui::focus(*g); });
            return true;
        }
        QRect cell = table_->visualRect(at);
        if (model_->isSelectedCell(at) && buttonRect(cell).contains(me.position().toPoint())) {
            if (model_->offersEllipsis(at)) {
                this->view().act([g = &grid_] { ui::gridEditButton(*g); });
                return true;
            }
            if (model_->offersPickList(at)) {
                table_->edit(at);
                return true;
            }
        }
        const ui::GridColumn* column = model_->columnAt(at.column());
        if (!column) return true;
        this->view().act([g = &grid_, row = at.row(), field = column->fieldName()] {
            ui::gridCell(*g, row, field);
        });
        syncCurrent();
        return true;
    }

    void choosePick(std::string item) {
        // Chosen from the list: as if the cell were cleared and the item typed.
        QTimer::singleShot(0, table_, [this, item = std::move(item)] {
            this->view().act([g = &grid_, item] {
                ui::clearText(*g);
                ui::typeText(*g, item);
            });
        });
    }

    void applyWidths() {
        for (int v = 0; v < model_->columnCount(); ++v)
            if (const ui::GridColumn* c = model_->columnAt(v))
                table_->setColumnWidth(v, std::max(c->width(), 16));
    }

    // Grid notices come in bursts while a data set loads or posts; the view
    // catches up once, when the handlers are done.
    void scheduleContent() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, table_, [this] {
            pending_ = false;
            if (!this->view().attached()) return;
            model_->contentChanged();
            syncCurrent();
        });
    }

    void syncCurrent() {
        int row = grid_.row();
        int column = model_->viewColumn(grid_.selectedIndex());
        QItemSelectionModel* sel = table_->selectionModel();
        if (row < 0 || column < 0 || row >= model_->rowCount()) {
            sel->clearSelection();
            return;
        }
        QModelIndex at = model_->index(row, column);
        if (sel->currentIndex() != at || !sel->isSelected(at))
            sel->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        table_->scrollTo(at);
        table_->viewport()->update();
    }

    ui::DBGrid& grid_;
    QTableView* table_;
    GridModel* model_;
    bool pending_ = false;
};

}  // namespace

std::unique_ptr<ControlBinding> makeGridBinding(FormView& view, ui::Control& control) {
    if (auto* grid = dynamic_cast<ui::DBGrid*>(&control))
        return std::make_unique<GridBinding>(view, *grid);
    return nullptr;
}

}  // namespace pedweb::qtui
