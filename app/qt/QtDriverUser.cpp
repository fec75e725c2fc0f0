/*
 * Turns the driver's requests into mouse clicks and key presses on the Qt widgets that show the
 * control model, and answers open dialogs the same way. A request on a control first runs the
 * matching ui::check function, then finds its widget through form, FormView and ControlBinding,
 * sends the input through widgetinput and lets events settle. Typing and keys for a control go
 * through enter first, and stop without an error when the focus did not arrive. Dialog requests
 * start from the front end's innermost open dialog and act on the modal widget Qt reports as
 * active. What cannot be found on screen ends in a RequestError.
 */
#include "QtDriverUser.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "QtDriverFrontEnd.h"
#include "WidgetInput.h"
#include "adapters/qt/ControlBinding.h"
#include "adapters/qt/FormView.h"
#include "adapters/qt/GridModel.h"
#include "adapters/qt/MainWindow.h"
#include "data/ClientDataSet.h"
#include "host/HostServices.h"
#include "ui/Actions.h"
#include "ui/Choices.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"

namespace pedweb::hostapp {

namespace wi = widgetinput;

namespace {

std::string quoted(const ui::Control& c) { return "'" + c.name() + "'"; }

// A doubled ampersand is a literal one, so it is parked as U+0001 while the single mnemonic marks
// are removed, then put back once: "&Sim" gives "Sim" and "A && B" gives "A & B".
QString plain(QString text) {
    text.replace("&&", QString(QChar(0x1))).remove('&').replace(QChar(0x1), "&");
    return text;
}

// The button of a dialog whose caption reads text (mnemonics aside).
QAbstractButton& buttonOf(QWidget& dialog, const QString& text) {
    // Hidden buttons are passed over and the whole caption must be equal, so a caption that merely
    // contains the text does not match.
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->isVisible() && plain(b->text()) == text) return *b;
    throw RequestError("o diálogo não tem o botão " + text.toStdString());
}

// The script names the buttons in English and the dialogs show them in Portuguese. A name outside
// these three is searched for exactly as the script wrote it.
QString captionOf(const std::string& button) {
    if (button == "Yes") return QStringLiteral("Sim");
    if (button == "No") return QStringLiteral("Não");
    if (button == "Cancel") return QStringLiteral("Cancelar");
    return QString::fromStdString(button);
}

// A click in the middle of a cell, clear of the button a selected cell shows.
QPoint cellPoint(const QRect& cell) {
    // 20 pixels are taken off the width before halving: a cell 100 wide is clicked at left + 40.
    // In one 16 wide the halving gives -2, and the floor of 2 keeps the point inside the cell.
    return {cell.left() + std::max(2, (cell.width() - 20) / 2), cell.center().y()};
}

// Row and column count in the table's own model; a caller that holds a data set row maps it with
// proxyRowOf first.
void clickRow(QTableView& table, int proxyRow, int column, const std::string& what) {
    QModelIndex at = table.model()->index(proxyRow, column);
    // Scrolled before the rectangle is read, because visualRect depends on the scroll position and
    // the click needs a point inside the viewport.
    table.scrollTo(at);
    wi::click(*table.viewport(), cellPoint(table.visualRect(at)), what);
    wi::settle();
}

// The proxy row that shows a row of the dialog's data set.
int proxyRowOf(QTableView& table, int sourceRow) {
    // The two numberings part as soon as the dialog sorts or filters its rows. Without a proxy
    // they are the same, and a row the filter hides comes back as -1.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(table.model());
    if (!proxy) return sourceRow;
    return proxy->mapFromSource(proxy->sourceModel()->index(sourceRow, 0)).row();
}

QWidget& dialogOnScreen(const std::string& kind) {
    QWidget* modal = nullptr;
    // The wait for the script can begin before the window is up, so events are run for up to 200
    // rounds until a visible modal widget is active. One that exists but is still hidden counts as
    // not there yet. The kind only goes into the error text.
    for (int i = 0; i < 200 && !modal; ++i) {
        modal = QApplication::activeModalWidget();
        if (modal && !modal->isVisible()) modal = nullptr;
        if (!modal) wi::settle();
    }
    if (!modal) throw RequestError("o diálogo (" + kind + ") não está na tela");
    return *modal;
}

}  // namespace

// A control without a form and a form without a view on the desktop end in the same error, so
// callers get a reference they need not test.
qtui::FormView& QtDriverUser::viewOf(const ui::Control& control) const {
    ui::Form* form = control.form();
    qtui::FormView* view = form ? window_.viewOf(*form) : nullptr;
    if (!view) throw RequestError("a tela de " + quoted(control) + " não está na área de trabalho");
    return *view;
}

// A missing binding and a binding without a widget share one error. A menu entry has no widget,
// which is why clickMenuItem and widget look for its QAction instead.
QWidget& QtDriverUser::widgetOf(const ui::Control& control) const {
    qtui::ControlBinding* b = viewOf(control).bindingOf(control);
    QWidget* w = b ? b->widget() : nullptr;
    if (!w) throw RequestError("o controle " + quoted(control) + " não tem widget na tela");
    return *w;
}

// The key follows the form's focus, not the control the request named, since an earlier key may
// have moved it on. The named control only stands in when the form has no focused control, and the
// whole view is brought forward when the binding has no focus widget.
void QtDriverUser::keyboardTo(const ui::Control& control) {
    ui::Form* form = control.form();
    ui::Control* focused = form ? form->focusedControl() : nullptr;
    const ui::Control& target = focused ? *focused : control;
    qtui::ControlBinding* b = viewOf(target).bindingOf(target);
    QWidget* w = b ? b->focusWidget() : nullptr;
    wi::bringToFront(w ? *w : viewOf(target));
    viewOf(target).syncFocus();
}

bool QtDriverUser::enter(ui::Control& control) {
    ui::Form& form = *control.form();
    // Leaving early also spares the caret: a second request on the same control must not click
    // into its text and move the place where the next key lands.
    if (form.focusedControl() == &control) return true;
    qtui::FormView& view = viewOf(control);
    qtui::ControlBinding* b = view.bindingOf(control);
    QWidget* target = b ? b->focusWidget() : nullptr;
    const std::string what = quoted(control);
    if (auto* grid = qobject_cast<QTableView*>(target)) {
        // Clicked on the grid, off its cells.
        QWidget& area = *grid->viewport();
        // Three pixels in from the bottom right corner, a spot that is free when the rows and
        // columns do not fill the viewport.
        QPoint spot(area.width() - 3, area.height() - 3);
        if (!grid->indexAt(spot).isValid()) {
            wi::click(area, spot, what);
        } else {
            // A cell covers the corner, and a click would select it. The spot must still be
            // reachable, but the focus is then set through the model and the selection stays.
            wi::requireReachable(area, spot, what);
            view.act([&control] { ui::focus(control); });
        }
    } else if (auto* bar = qobject_cast<QTabBar*>(target)) {
        // The tab already current is the one clicked, so the focus arrives without a change of
        // page.
        wi::click(*bar, bar->tabRect(bar->currentIndex()).center(), what);
    } else if (qobject_cast<QLineEdit*>(target) || qobject_cast<QComboBox*>(target)) {
        wi::click(*target, what);
    } else {
        // What a click would act on (a button, a check box, a radio group)
        // is reached as with Tab: the focus alone moves.
        if (!target) throw RequestError("o controle " + what + " não tem widget na tela");
        // No click is sent here, yet the control has to pass the same reachability test as a
        // clicked one.
        wi::requireReachable(*target, wi::visiblePoint(*target), what);
        wi::bringToFront(*target);
        view.act([&control] { ui::focus(control); });
    }
    wi::settle();
    // Handlers run by the input may keep the focus or send it elsewhere, so the model is asked
    // where it is instead of taking arrival for granted.
    return form.focusedControl() == &control;
}

void QtDriverUser::click(ui::Control& control) {
    ui::checkClick(control);
    if (dynamic_cast<ui::MenuItem*>(&control)) {
        clickMenuItem(control);
        return;
    }
    wi::click(widgetOf(control), quoted(control));
    wi::settle();
}

// Opens the menus level by level, as a person must. For an entry PDF under Export under File the
// chain is File, Export, PDF: File is clicked on the bar, Export in File's menu and PDF in
// Export's.
void QtDriverUser::clickMenuItem(ui::Control& item) {
    std::vector<ui::Control*> chain;
    // The walk goes from the item upwards and stops at the first parent that is no MenuItem;
    // inserting at the front puts the bar's entry first.
    for (ui::Control* c = &item; c && dynamic_cast<ui::MenuItem*>(c); c = c->parent())
        chain.insert(chain.begin(), c);
    qtui::FormView& view = viewOf(item);
    QMenuBar& bar = view.menuBar();
    QWidget* over = &bar;
    for (ui::Control* c : chain) {
        // Actions are matched by object name, which has to equal the control's name.
        auto* action = view.findChild<QAction*>(QString::fromStdString(c->name()));
        if (!action) throw RequestError("o menu " + quoted(*c) + " não está na tela");
        // Past the first level, over is a QMenu, set at the end of the previous round, so the
        // static_cast holds.
        QRect place = over == &bar ? bar.actionGeometry(action)
                                   : static_cast<QMenu*>(over)->actionGeometry(action);
        // An entry that its bar or menu does not lay out has an empty rectangle, and there is no
        // point to click.
        if (place.isEmpty()) throw RequestError("o menu " + quoted(*c) + " não está na tela");
        wi::click(*over, place.center(), quoted(*c));
        wi::settle();
        // The last click was the request itself and may already have closed menus or the screen,
        // so nothing is looked up after it.
        if (c == chain.back()) break;
        QMenu* menu = action->menu();
        // The next round clicks inside this menu, so it must be open by now; an entry that has no
        // menu at all fails here too.
        if (!menu || !menu->isVisible())
            throw RequestError("o menu " + quoted(*c) + " não se abriu");
        over = menu;
    }
}

void QtDriverUser::navigate(ui::Navigator& nav, ui::NavButton button) {
    ui::checkNavigate(nav, button);
    QWidget& bar = widgetOf(nav);
    // The tool button is found by object name: the navigator's name, an underscore and the
    // button's name.
    auto* b = bar.findChild<QToolButton*>(
        QString::fromStdString(nav.name() + "_" + std::string(ui::navButtonName(button))));
    if (!b) throw RequestError("o navegador " + quoted(nav) + " não mostra esse botão");
    wi::click(*b, quoted(nav));
    wi::settle();
}

void QtDriverUser::focus(ui::Control& control) {
    ui::checkFocus(control);
    // The result is dropped: a focus that does not arrive raises no error here.
    enter(control);
}

void QtDriverUser::type(ui::Control& control, const std::string& text) {
    ui::checkType(control, text);
    if (!enter(control)) return;
    // One key press for each UTF-16 unit, with events settled in between so that what a key sets
    // off is done before the next. keyboardTo is repeated because a key may move the focus: if the
    // third character makes the field jump on, the fourth goes to the next field.
    for (QChar c : QString::fromStdString(text)) {
        keyboardTo(control);
        wi::typeChar(c);
        wi::settle();
    }
}

void QtDriverUser::clear(ui::Control& control) {
    ui::checkClear(control);
    if (!enter(control)) return;
    if (auto* grid = dynamic_cast<ui::DBGrid*>(&control)) {
        // A cell's editor has no selection of its own (Home and End move
        // between columns): its text is rubbed out from the end.
        std::size_t chars = static_cast<std::size_t>(QString::fromStdString(grid->editorText()).size());
        for (std::size_t i = 0; i < chars; ++i) pressKey(control, "Backspace");
        return;
    }
    // Select everything, then delete it: from the start, Shift+End. (Ctrl+A
    // may be a menu entry's shortcut, which takes the key first.)
    pressKey(control, "Home");
    pressKey(control, "Shift+End");
    pressKey(control, "Delete");
}

// The last step shared by clear and key. It neither checks the model nor enters the control, so
// callers do both first.
void QtDriverUser::pressKey(const ui::Control& control, const std::string& name) {
    Qt::Key k;
    Qt::KeyboardModifiers mods;
    QString text;
    // The three out values are used only after parseKey succeeds; k has no value before that.
    if (!wi::parseKey(name, k, mods, text)) throw RequestError("tecla desconhecida: " + name);
    keyboardTo(control);
    wi::key(k, mods, text);
    wi::settle();
}

void QtDriverUser::key(ui::Control& control, const std::string& name) {
    ui::checkKey(control, name);
    if (!enter(control)) return;
    pressKey(control, name);
}

void QtDriverUser::selectPage(ui::PageControl& pages, const std::string& page) {
    ui::checkSelectPage(pages, page);
    auto* tabs = qobject_cast<QTabWidget*>(&widgetOf(pages));
    ui::Control* named = pages.form()->findControl(page);
    // The tab is found through the widget of its page, not by the page's place in the model,
    // because the numbering that counts for the click is the tab widget's own.
    QWidget* area = named ? viewOf(pages).widgetOf(*named) : nullptr;
    // Stays -1 when the page is unknown, has no widget or is not held by this tab widget; one
    // error covers them all.
    int index = tabs && area ? tabs->indexOf(area) : -1;
    if (index < 0) throw RequestError("a página '" + page + "' não tem aba na tela");
    QTabBar& bar = *tabs->tabBar();
    wi::click(bar, bar.tabRect(index).center(), "'" + page + "'");
    wi::settle();
}

void QtDriverUser::selectIndex(ui::RadioGroup& group, int index) {
    ui::checkSelectIndex(group, index);
    // Only direct children count, so radio buttons nested deeper cannot shift the numbers. The
    // index is the place among the children, which must therefore stand in the order of the
    // group's items.
    auto items = widgetOf(group).findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (index >= items.size()) throw RequestError("o item não está na tela");
    wi::click(*items[index], quoted(group));
    wi::settle();
}

void QtDriverUser::cell(ui::DBGrid& grid, int row, const std::string& field) {
    ui::checkGridCell(grid, row, field);
    auto* table = qobject_cast<QTableView*>(&widgetOf(grid));
    auto* model = table ? dynamic_cast<qtui::GridModel*>(table->model()) : nullptr;
    // The field name gives the model's column, and viewColumn turns that into the column on
    // screen; the two numberings are kept apart.
    int column = model ? model->viewColumn(grid.columnIndex(field)) : -1;
    // The column is tested first: it is -1 when there is no grid model, so model is not touched
    // when null.
    if (column < 0 || row >= model->rowCount())
        throw RequestError("a célula não está na tela de " + quoted(grid));
    clickRow(*table, row, column, quoted(grid));
}

void QtDriverUser::editButton(ui::DBGrid& grid) {
    ui::checkGridEditButton(grid);
    auto* table = qobject_cast<QTableView*>(&widgetOf(grid));
    auto* model = table ? dynamic_cast<qtui::GridModel*>(table->model()) : nullptr;
    int column = model ? model->viewColumn(grid.selectedIndex()) : -1;
    // On an empty list the cell is the blank row's, where the first row begins.
    const int row = model ? model->currentRow() : -1;
    if (column < 0 || row < 0) throw RequestError("a célula não está na tela de " + quoted(grid));
    QModelIndex at = model->index(row, column);
    table->scrollTo(at);
    // Without this test the click below would land on a plain part of the cell and the request
    // would seem to have worked.
    if (!model->offersEllipsis(at))
        throw RequestError("a célula selecionada de " + quoted(grid) + " não mostra botão na tela");
    // The rectangle is read after scrollTo, since the button's place is worked out from where the
    // cell is now.
    wi::click(*table->viewport(), qtui::cellButtonRect(table->visualRect(at)).center(), quoted(grid));
    wi::settle();
}

void QtDriverUser::choose(ui::DBGrid& grid, const std::string& item) {
    ui::checkGridChoose(grid, item);
    if (!enter(grid)) return;
    auto* table = qobject_cast<QTableView*>(&widgetOf(grid));
    auto* model = table ? dynamic_cast<qtui::GridModel*>(table->model()) : nullptr;
    const int column = model ? model->viewColumn(grid.selectedIndex()) : -1;
    const int row = model ? model->currentRow() : -1;
    if (column < 0 || row < 0) throw RequestError("a célula não está na tela de " + quoted(grid));
    QModelIndex at = model->index(row, column);
    table->scrollTo(at);
    if (!model->offersPickList(at))
        throw RequestError("a célula selecionada de " + quoted(grid) + " não mostra lista na tela");
    // The cell's button opens the list; the item is clicked in it.
    wi::click(*table->viewport(), qtui::cellButtonRect(table->visualRect(at)).center(), quoted(grid));
    wi::settle();
    QComboBox* combo = nullptr;
    // Hidden combo boxes may linger under the table, so only a visible one is taken for the cell's
    // editor.
    for (QComboBox* c : table->findChildren<QComboBox*>())
        if (c->isVisible()) combo = c;
    QAbstractItemView* list = combo ? combo->view() : nullptr;
    if (!list || !list->isVisible()) throw RequestError("a lista de " + quoted(grid) + " não se abriu");
    const int index = combo->findText(QString::fromStdString(item));
    if (index < 0) throw RequestError("a lista de " + quoted(grid) + " não mostra o item");
    // The item reached with the keyboard in the open list, then Enter.
    wi::key(Qt::Key_Home, Qt::NoModifier, {});
    // An item at index 2 takes two Downs from the first one, where Home has put the list.
    for (int i = 0; i < index; ++i) wi::key(Qt::Key_Down, Qt::NoModifier, {});
    wi::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    wi::settle();
}

bool QtDriverUser::dialogOpen() const { return frontEnd_.hasOpenDialog(); }

json QtDriverUser::typeInDialog(const std::string& text) {
    OpenDialog& open = frontEnd_.openDialog();
    // Questions, messages and modal screens are refused before anything is searched for on screen.
    if (open.kind != "lookup" && open.kind != "picklist" && open.kind != "search")
        throw RequestError("o diálogo aberto não tem onde digitar");
    QWidget& dialog = dialogOnScreen(open.kind);
    auto* line = dialog.findChild<QLineEdit*>();
    if (!line) throw RequestError("o diálogo não mostra onde digitar");
    // Clicked only when it lacks the focus, because a click would move the caret within text typed
    // earlier.
    if (!line->hasFocus()) wi::click(*line, "do diálogo");
    for (QChar c : QString::fromStdString(text)) {
        wi::bringToFront(dialog);
        wi::typeChar(c);
        wi::settle();
    }
    // What the dialog shows now: its rows under the filter, the marks.
    std::vector<int> shown, marked;
    if (auto* table = dialog.findChild<QTableView*>()) {
        QAbstractItemModel* rows = table->model();
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(rows);
        // The script knows the data set's rows, so each shown row is mapped back: a filter that
        // leaves source rows 2 and 5 reports [2, 5], not [0, 1].
        for (int r = 0; r < rows->rowCount(); ++r)
            shown.push_back(proxy ? proxy->mapToSource(proxy->index(r, 0)).row() : r);
        QAbstractItemModel* source = proxy ? proxy->sourceModel() : rows;
        // Marks are read from the source model, so a row that was marked and then filtered out is
        // still reported.
        if (open.kind == "picklist")
            for (int r = 0; r < source->rowCount(); ++r)
                if (source->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                    marked.push_back(r);
    } else if (open.dataSet) {
        // A dialog without a table has no filtered rows to read, so the whole data set counts as
        // shown.
        for (int r = 0; r < open.dataSet->recordCount(); ++r) shown.push_back(r);
    }
    json view = dialogView(open, shown, keysOf(open, marked));
    frontEnd_.writeEvent(view);
    return view;
}

void QtDriverUser::dialogKey(const std::string& name) {
    OpenDialog& open = frontEnd_.openDialog();
    Qt::Key k;
    Qt::KeyboardModifiers mods;
    QString text;
    // Parsed before the dialog is waited for, so an unknown name is refused without running any
    // events.
    if (!wi::parseKey(name, k, mods, text)) throw RequestError("tecla desconhecida: " + name);
    // The dialog keeps the keyboard: each key goes to its focused widget.
    QWidget& dialog = dialogOnScreen(open.kind);
    wi::bringToFront(dialog);
    wi::key(k, mods, text);
    wi::settle();
}

void QtDriverUser::close(ui::Form& form) {
    QWidget* w = window_.windowOf(form);
    if (!w) {
        // A form without a window is closed through its host services; when it has none either,
        // nothing happens.
        if (host::HostServices* services = host::servicesOf(form)) services->closeScreen(form);
        return;
    }
    // The child becomes the active one before it closes, as it would under a person's click.
    if (auto* child = qobject_cast<QMdiSubWindow*>(w)) child->mdiArea()->setActiveSubWindow(child);
    w->close();  // what the window's close button does
    wi::settle();
}

void QtDriverUser::answer(const json& request) {
    OpenDialog& open = frontEnd_.openDialog();
    // The members read below, such as "button" or "pick", are not tested again, so a request that
    // lacks what its kind of dialog needs has to be stopped here.
    checkAnswer(open, request);
    QWidget& dialog = dialogOnScreen(open.kind);
    // open refers to the front end's own entry, which may go when a click closes the dialog, so
    // the steps below read the kind, data set and key field from this copy.
    const OpenDialog copy = open;
    // Set before the first click, because the clicks run events and the driver serves requests in
    // a dialog's loop only while it has no answer.
    open.answer = request;  // no more requests in this dialog's loop
    const bool cancel = request.value("cancel", false);
    const std::string what = "do diálogo";
    // Tested before cancel: in these two kinds Cancel is a button like the others and arrives by
    // name.
    if (copy.kind == "ask" || copy.kind == "message") {
        wi::click(buttonOf(dialog, captionOf(request["button"].get<std::string>())), what);
    } else if (cancel) {
        wi::click(buttonOf(dialog, QStringLiteral("Cancelar")), what);
    } else if (copy.kind == "lookup") {
        auto* table = dialog.findChild<QTableView*>();
        // findRow counts in the data set, so its row still has to pass through proxyRowOf before
        // it is clicked.
        int row = findRow(*copy.dataSet, request["pick"]);
        if (!table) throw RequestError("o diálogo não mostra as linhas");
        clickRow(*table, proxyRowOf(*table, row), 0, what);
        wi::click(buttonOf(dialog, QStringLiteral("Escolher")), what);
    } else if (copy.kind == "picklist") {
        auto* table = dialog.findChild<QTableView*>();
        if (!table) throw RequestError("o diálogo não mostra as linhas");
        const data::ClientDataSet& ds = *copy.dataSet;
        const data::Field& key = ds.fieldByName(copy.keyField);
        std::vector<int> rows;
        for (const auto& k : request["mark"]) {
            // A string key is compared as it stands and any other by its JSON text, so 12 and "12"
            // find the same row.
            std::string wanted = k.is_string() ? k.get<std::string>() : k.dump();
            // The loop does not stop at the first match: rows that share a key are all taken,
            // while a key listed twice adds its row once.
            for (int r = 0; r < ds.recordCount(); ++r)
                if (data::valueToString(ds.rowValue(r, key.index())) == wanted &&
                    std::find(rows.begin(), rows.end(), r) == rows.end())
                    rows.push_back(r);
        }
        // The answer is the whole list: each row whose mark differs from it
        // (a list picked before starts marked) is changed as a person does,
        // its line clicked, then Space.
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
        // The source model is walked, not the proxy, so that r means the same row here as in rows.
        QAbstractItemModel* source = proxy ? proxy->sourceModel() : table->model();
        for (int r = 0; r < source->rowCount(); ++r) {
            const bool marked = source->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
            const bool wanted = std::find(rows.begin(), rows.end(), r) != rows.end();
            // With rows 1 and 3 marked and 3 and 4 wanted, rows 1 and 4 are toggled and row 3 is
            // left alone.
            if (marked == wanted) continue;
            // The check mark belongs to column 0; a click in column 1 makes the row current and
            // leaves the mark to Space.
            clickRow(*table, proxyRowOf(*table, r), 1, what);
            wi::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            wi::settle();
        }
        wi::click(buttonOf(dialog, QStringLiteral("Confirmar")), what);
    } else if (copy.kind == "search") {
        const json& find = request["find"];
        // Only the first pair of "find" is used: its key names the field, its value is what to
        // look for.
        const data::Field& field = copy.dataSet->fieldByName(find.begin().key());
        // A value that is not a string is read as a number and written by valueToString, the way
        // the data set's own values become text.
        std::string value = find.begin()->is_string() ? find.begin()->get<std::string>()
                                                      : data::valueToString(find.begin()->get<double>());
        auto* fields = dialog.findChild<QComboBox*>();
        auto* edit = dialog.findChild<QLineEdit*>();
        if (!fields || !edit) throw RequestError("o diálogo de procura não está completo");
        // The entries carry the field's index as their data, so the place in the list is found
        // without comparing captions.
        int index = fields->findData(field.index());
        // The field chosen with the keyboard: back to the list, first item, down to it.
        wi::click(*edit, what);
        // Shift+Tab has to land on the field list, so the list must come just before the edit in
        // the tab order.
        wi::key(Qt::Key_Backtab, Qt::ShiftModifier, {});
        wi::key(Qt::Key_Home, Qt::NoModifier, {});
        for (int i = 0; i < index; ++i) wi::key(Qt::Key_Down, Qt::NoModifier, {});
        wi::click(*edit, what);
        // Text left from an earlier search is removed, or the new value would be added to it.
        wi::key(Qt::Key_A, Qt::ControlModifier, {});
        wi::key(Qt::Key_Delete, Qt::NoModifier, {});
        for (QChar c : QString::fromStdString(value)) wi::typeChar(c);
        wi::click(buttonOf(dialog, QStringLiteral("Procurar")), what);
        wi::settle();
        // Nothing found: the dialog says so and stays; the person gives up.
        if (dialog.isVisible()) wi::click(buttonOf(dialog, QStringLiteral("Cancelar")), what);
    }
}

// Called while the base class is being built, before frontEnd_ is set, hence static and with the
// front end as argument. The conversion needs the complete class, which the header only declares.
DriverRecord& QtDriverUser::record(QtDriverFrontEnd& frontEnd) { return frontEnd; }


// Reports what the screen shows, not what the model holds. Unlike widgetOf it does not throw: a
// control without view, binding, widget or action gives null.
json QtDriverUser::widget(const ui::Control& control) const {
    ui::Form* form = control.form();
    qtui::FormView* view = form ? window_.viewOf(*form) : nullptr;
    qtui::ControlBinding* b = view ? view->bindingOf(control) : nullptr;
    if (!b) return nullptr;
    QWidget* w = b->widget();
    if (!w) {
        // A menu entry: its action.
        auto* action = view->findChild<QAction*>(QString::fromStdString(control.name()));
        if (!action) return nullptr;
        // An action's text may carry its shortcut behind a tab: "&Abrir\tCtrl+O" becomes "Abrir".
        // It has no place of its own, so its geometry is all zeros.
        return {{"text", plain(action->text().section('\t', 0, 0)).toStdString()},
                {"visible", action->isVisible()},
                {"geometry", json::array({0, 0, 0, 0})}};
    }
    // The first class that fits gives the text; a widget of another kind leaves it empty. Texts
    // are taken raw here, so a button's mnemonic mark stays in. A page is recognised by its
    // grandparent, because QTabWidget keeps its pages in an inner stack.
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(w)) text = line->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    else if (auto* box = qobject_cast<QGroupBox*>(w)) text = box->title();
    else if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
    else if (auto* tabs = qobject_cast<QTabWidget*>(w)) text = tabs->tabText(tabs->currentIndex());
    else if (auto* table = qobject_cast<QTableView*>(w))
        text = table->currentIndex().data(Qt::DisplayRole).toString();
    else if (auto* tabs = w->parentWidget() ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget())
                                            : nullptr)
        text = tabs->tabText(tabs->indexOf(w));  // a page: its tab
    // Both corners are taken in global coordinates, so the parents in between do not matter: a
    // widget at (310, 220) in a view at (300, 100) is reported at (10, 120).
    QPoint at = w->mapToGlobal(QPoint(0, 0)) - view->mapToGlobal(QPoint(0, 0));
    return {{"text", text.toStdString()},
            {"visible", w->isVisible()},
            {"geometry", json::array({at.x(), at.y(), w->width(), w->height()})}};
}

}  // namespace pedweb::hostapp
