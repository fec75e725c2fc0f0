// Data grids as table views over GridModel. Clicking a cell is the model's
// cell click (ui::gridCell: the data set moves, a pending edit is posted,
// the column's exit and enter events run); keys and typing go to the grid
// (ui::pressKey, ui::typeText); the small button in the selected cell of an
// ellipsis column is ui::gridEditButton; a pick-list cell opens a list
// whose choice is ui::gridChoose. An empty list that can be edited shows
// one blank row, where its first row is begun. The view's current cell is always
// the model's.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <limits>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "GridModel.h"
#include "LayoutMemory.h"
#include "data/Field.h"
#include "data/TextFormat.h"
#include "ui/EditMask.h"
#include "ui/Form.h"
#include "ui/Actions.h"
#include "ui/DBGrid.h"

namespace pedweb::qtui {

QRect cellButtonRect(const QRect& cell) {
    constexpr int width = 18;
    return {cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2};
}

namespace {

constexpr int kButtonWidth = 18;
// Free text is shown whole up to about this many characters.
constexpr int kTextChars = 48;

QRect buttonRect(const QRect& cell) { return cellButtonRect(cell); }

// Paints the cell button and offers the pick list as a combo box.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(GridModel& model, std::function<void(std::string)> choose, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), choose_(std::move(choose)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        paintCaret(painter, option, index);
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

    // Where, in the cell's text, x falls: the caret position a click puts.
    int positionAt(const QStyleOptionViewItem& option, const QModelIndex& index, int x) const {
        const QString text = index.data().toString();
        const int left = textLeft(option, index);
        const QFontMetrics metrics(option.font);
        int best = 0, bestDistance = std::abs(x - left);
        for (int pos = 1; pos <= text.size(); ++pos) {
            int distance = std::abs(x - (left + metrics.horizontalAdvance(text.left(pos))));
            if (distance < bestDistance) best = pos, bestDistance = distance;
        }
        return best;
    }

  private:
    int textLeft(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        auto* w = qobject_cast<QWidget*>(parent());
        QStyle* style = w ? w->style() : QApplication::style();
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        return text.left() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    }

    // The open editor of the selected cell shows its caret and selection.
    void paintCaret(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const {
        const ui::DBGrid* grid = model_.grid();
        auto* w = qobject_cast<QWidget*>(parent());
        if (!grid || !grid->editorOpen() || !model_.isSelectedCell(index) || !w || !w->hasFocus())
            return;
        const QString text = index.data().toString();
        const QFontMetrics metrics(option.font);
        const int left = textLeft(option, index);
        auto xOf = [&](std::size_t pos) {
            return left + metrics.horizontalAdvance(text.left(static_cast<int>(pos)));
        };
        const QRect cell = option.rect.adjusted(0, 2, 0, -2);
        painter->save();
        const std::size_t from = grid->editorSelectionStart(), to = grid->editorSelectionEnd();
        if (from != to) {
            QRect band(xOf(from), cell.top(), xOf(to) - xOf(from), cell.height());
            painter->fillRect(band, option.palette.base());
            painter->setPen(option.palette.text().color());
            painter->setFont(option.font);
            painter->drawText(band, Qt::AlignVCenter | Qt::AlignLeft,
                              text.mid(static_cast<int>(from), static_cast<int>(to - from)));
        }
        painter->fillRect(QRect(xOf(grid->editorCaret()), cell.top(), 1, cell.height()),
                          option.palette.highlightedText());
        painter->restore();
    }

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
        delegate_ = new GridDelegate(
            *model_, [this](std::string item) { choosePick(std::move(item)); }, table_);
        table_->setItemDelegate(delegate_);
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
        QHeaderView* columns = table_->horizontalHeader();
        columns->setSectionsClickable(false);
        columns->setHighlightSections(false);
        columns->setStretchLastSection(true);  // the last column takes the rest
        QObject::connect(columns, &QHeaderView::sectionResized, table_,
                         [this](int section, int, int width) { columnDragged(section, width); });
        watch(*table_);
        watch(*table_->viewport());
    }
    QWidget* widget() const override { return table_; }

    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Columns)) {
            model_->columnsChanged();
            applyWidths();
        }
        if (changes.touches(P::Titles, P::Lines, P::ColumnResize, P::ReadOnly)) {
            const bool titles = grid_.hasOption(ui::GridOption::Titles);
            table_->horizontalHeader()->setVisible(titles);
            table_->setShowGrid(grid_.hasOption(ui::GridOption::ColLines) ||
                                grid_.hasOption(ui::GridOption::RowLines));
            table_->horizontalHeader()->setSectionResizeMode(
                grid_.hasOption(ui::GridOption::ColumnResize) ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
        }
        if (changes.touches(P::Row, P::Text, P::Column, P::Editing))
            scheduleContent();
        if (changes.only(P::Caret)) table_->viewport()->update();
    }

    void detach() override { model_->detach(); }

  protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    bool clickActs() const override { return true; }

    bool handleEvent(QObject* watched, QEvent* event) override {
        if (watched == table_->viewport()) {
            if (event->type() == QEvent::Resize) {
                const int rowHeight = std::max(table_->verticalHeader()->defaultSectionSize(), 1);
                grid_.setPageRows(std::max(1, table_->viewport()->height() / rowHeight - 1));
                return false;
            }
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
        if (watched == table_ && event->type() == QEvent::KeyPress && grid_.acceptsFocus()) {
            auto& key = *static_cast<QKeyEvent*>(event);
            if (menuShortcut(key)) return ControlBinding::handleEvent(watched, event);
            if (key.key() == Qt::Key_Down && key.modifiers() == Qt::AltModifier) {
                // Alt+Down opens the selected cell's pick list, for the keyboard.
                QModelIndex at = model_->index(model_->currentRow(),
                                               model_->viewColumn(grid_.selectedIndex()));
                if (model_->offersPickList(at)) table_->edit(at);
                return true;
            }
            if (key.matches(QKeySequence::Copy)) {
                copyCell();
                return true;
            }
            if (key.matches(QKeySequence::Cut)) {
                // Only a selection in the open editor is cut; a cell is never
                // emptied by a copy key.
                if (grid_.editorOpen() && copyCell())
                    this->view().act([g = &grid_] { ui::pressKey(*g, "Delete"); });
                return true;
            }
        }
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    // Ctrl+C: the selection in the cell's open editor, or else the selected
    // cell's text as it is shown.
    bool copyCell() {
        QString text;
        if (grid_.editorOpen()) {
            const QString all = qs(grid_.editorText());
            const auto start = static_cast<qsizetype>(grid_.editorSelectionStart());
            const auto end = static_cast<qsizetype>(grid_.editorSelectionEnd());
            text = all.mid(start, end - start);
        } else {
            text = table_->currentIndex().data(Qt::DisplayRole).toString();
        }
        if (text.isEmpty()) return false;
        QApplication::clipboard()->setText(text);
        return true;
    }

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
        if (model_->showsBlankRow()) {
            // The blank row of an empty list: the grid takes the focus and
            // the column is selected, ready for the first row.
            this->view().act([g = &grid_, field = column->fieldName()] {
                ui::focus(*g);
                g->setSelectedField(field);
            });
            syncCurrent();
            return true;
        }
        if (model_->isSelectedCell(at) && table_->hasFocus() && grid_.canEditCell()) {
            // A click in the selected cell places the caret in its text.
            QStyleOptionViewItem option;
            option.initFrom(table_);
            option.rect = cell;
            option.font = table_->font();
            const auto pos =
                static_cast<std::size_t>(delegate_->positionAt(option, at, me.position().toPoint().x()));
            this->view().act([g = &grid_, pos] {
                ui::focus(*g);
                g->selectEditor(pos, pos);
            });
            return true;
        }
        this->view().act([g = &grid_, row = at.row(), field = column->fieldName()] {
            ui::gridCell(*g, row, field);
        });
        syncCurrent();
        return true;
    }

    void choosePick(std::string item) {
        // Chosen from the list: the item is the cell's value.
        QTimer::singleShot(0, table_, [this, item = std::move(item)] {
            this->view().act([g = &grid_, item] { ui::gridChoose(*g, item); });
        });
    }

    // Each column as wide as its heading and its values' format in the font
    // in use (never narrower than declared), or as the person dragged it.
    void applyWidths() {
        applying_ = true;
        LayoutScale scale = layoutScale();
        const QFontMetrics values = table_->fontMetrics();
        const QFontMetrics heading = table_->horizontalHeader()->fontMetrics();
        for (int v = 0; v < model_->columnCount(); ++v) {
            const ui::GridColumn* c = model_->columnAt(v);
            if (!c) continue;
            if (auto kept = remembered(*c)) {
                table_->setColumnWidth(v, *kept);
                continue;
            }
            int width = std::max(scale.w(c->width()), 16);
            width = std::max(width, heading.horizontalAdvance(qs(c->title())) + 18);
            const int extra =
                c->button() != ui::ColumnButton::None || !c->pickList().empty() ? kButtonWidth : 0;
            QString sample = sampleOf(c->field());
            if (!sample.isEmpty())
                width = std::max(width, values.horizontalAdvance(sample) + 14 + extra);
            // Formatted values are measured on the first rows; free text too,
            // up to a sensible width (longer texts scroll, elided).
            const int most = formatted(c->field()) ? std::numeric_limits<int>::max()
                                                   : values.averageCharWidth() * kTextChars;
            for (int r = 0; r < std::min(model_->rowCount(), 50); ++r)
                width = std::max(width, std::min(most, values.horizontalAdvance(
                                                           model_->index(r, v).data().toString()) +
                                                           14 + extra));
            table_->setColumnWidth(v, width);
        }
        measuredRows_ = model_->rowCount() > 0;
        applying_ = false;
    }

    // Values shown through a format (dates, numbers, masks, short codes):
    // the rows on hand show how wide the format comes out.
    static bool formatted(const data::Field* field) {
        return field && (field->type() != data::FieldType::Text || !field->editMask().empty() ||
                         (field->size() > 0 && field->size() <= 20));
    }

    // The widest value a field's format shows: its mask filled, a date, a
    // number; nothing for free text (its declared width stands).
    static QString sampleOf(const data::Field* field) {
        if (!field) return {};
        if (!field->editMask().empty()) {
            ui::EditMask mask = ui::EditMask::parse(field->editMask());
            QString out;
            for (const auto& p : mask.positions())
                out += p.editable() ? QChar('0') : QString::fromUcs4(&p.literal, 1).at(0);
            return out;
        }
        switch (field->type()) {
            case data::FieldType::DateTime: {
                // Without a format a date shows its time, seconds included,
                // whenever it has one: measured as the widest it can come out.
                const std::string& format = field->displayFormat();
                const data::DateTime sample{2000, 10, 28, 20, 28, 28, 0};
                return qs(data::formatDateTime(sample, format.empty() ? "dd/mm/yyyy hh:nn:ss"
                                                                      : format));
            }
            case data::FieldType::Float:
                return QStringLiteral("000.000,00");
            case data::FieldType::Text:
                return field->size() > 0 && field->size() <= 8 ? QString(field->size(), '0')
                                                                : QString();
        }
        return {};
    }

    QString memoryKey(const ui::GridColumn& c) const {
        return QStringLiteral("grids/%1.%2/%3")
            .arg(qs(this->view().form().name()), qs(grid_.name()), qs(c.fieldName()));
    }
    std::optional<int> remembered(const ui::GridColumn& c) const {
        LayoutMemory* memory = this->view().memory();
        return memory ? memory->number(memoryKey(c)) : std::nullopt;
    }
    // A width the person dragged is kept, here and in the next session.
    void columnDragged(int section, int width) {
        if (applying_) return;
        LayoutMemory* memory = this->view().memory();
        const ui::GridColumn* c = model_->columnAt(section);
        if (!memory || !c || section == model_->columnCount() - 1) return;
        memory->setNumber(memoryKey(*c), width);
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
            if (!measuredRows_ && model_->rowCount() > 0) applyWidths();
            syncCurrent();
        });
    }

    void syncCurrent() {
        int row = model_->currentRow();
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
    GridDelegate* delegate_;
    bool pending_ = false;
    bool applying_ = false;
    bool measuredRows_ = false;
};

}  // namespace

std::unique_ptr<ControlBinding> makeGridBinding(FormView& view, ui::Control& control) {
    if (auto* grid = dynamic_cast<ui::DBGrid*>(&control))
        return std::make_unique<GridBinding>(view, *grid);
    return nullptr;
}

}  // namespace pedweb::qtui
