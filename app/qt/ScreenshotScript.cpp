/*
 * Takes the main window through a fixed tour, saves PNG pictures of the stops and writes their
 * outcome to report.txt. runScreenshotScript opens the first entry, clicks through the tabs of
 * kVisits and then runs dialogTour on the same screen. Clicks are mouse events sent straight to
 * the widgets, and settle lets their effects run before anything is read. A modal dialog holds up
 * the click that opens it, so whenModal is armed before that click. A stop that fails leaves a
 * line in the report and clears the result, but the tour goes on.
 */
#include "ScreenshotScript.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <QMouseEvent>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>

#include "adapters/qt/FormView.h"
#include "adapters/qt/InputGate.h"
#include "adapters/qt/MainWindow.h"
#include "host/Application.h"
#include "host/BaseScreens.h"
#include "data/ClientDataSet.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"

namespace pedweb::hostapp {

namespace {

// file is the picture's name without its ending; the other two are control names in the model. The
// table's order is the order of the clicks, and an outer page must come before the tabs inside it:
// tshDados before the pages of pgcDados, tshProduto before tshFoto.
struct Visit {
    const char* file;
    const char* pageControl;
    const char* page;
};

// The list, form and data pages, then the data page's own tabs and the
// sub-pages of its products and orders.
constexpr Visit kVisits[] = {
    {"01-lista", "pgcPadrao", "tshPadrao"},
    {"02-formulario", "pgcPadrao", "tshFormulario"},
    {"03-dados-clientes", "pgcPadrao", "tshDados"},
    {"04-dados-produtos", "pgcDados", "tshProduto"},
    {"07-produtos-fotos", "pgcProdutos", "tshFoto"},
    {"05-dados-modalidade", "pgcDados", "tshModPgto"},
    {"06-dados-pedidos", "pgcDados", "tshPedidos"},
    {"08-pedidos-itens", "pgcPedidos", "tshItem"},
};

// Lets deferred refreshes, layouts and paints run.
void settle() {
    // 30 rounds of up to 10 ms make about 300 ms at most, unless a handler itself takes longer;
    // with nothing pending a round ends at once.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A left click on a tab, delivered to the tab bar as the mouse would.
void clickTab(QTabWidget& tabs, int index) {
    QTabBar* bar = tabs.tabBar();
    QPointF at = bar->tabRect(index).center();
    QPointF global = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // On release the left button is the cause but is no longer held, hence Qt::NoButton as the
    // state.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Both events are sent, since it depends on the style whether a tab bar reacts to the press or
    // the release. sendEvent delivers at once, so the bar has handled them on return.
    QApplication::sendEvent(bar, &press);
    QApplication::sendEvent(bar, &release);
}

// A left click in the middle of the widget, as the mouse would.
void clickWidget(QWidget& w) {
    QPointF at = QRectF(w.rect()).center();
    QPointF global = w.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    // When the click opens a modal dialog, this call returns only after the dialog has closed.
    QApplication::sendEvent(&w, &release);
}

// Once a modal dialog that isIt accepts is open, runs then on it (from
// inside the dialog's own event loop); gives up after a while.
void whenModal(std::function<bool(QWidget&)> isIt, std::function<void(QWidget&)> then,
               int triesLeft = 200) {
    // Each look is a new 25 ms timer that takes over the callbacks; the lambda is mutable so that
    // they can be moved on. With triesLeft at 200 there are 201 looks, a little over 5 seconds.
    QTimer::singleShot(25, [isIt = std::move(isIt), then = std::move(then), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && isIt(*modal)) {
            settle();
            then(*modal);
            return;
        }
        if (triesLeft > 0) {
            whenModal(std::move(isIt), std::move(then), triesLeft - 1);
            return;
        }
        // Not the dialog awaited (a message, a question): it goes, so the tour goes on.
        if (modal) {
            // Left open, the unexpected dialog would keep the click that opened it from returning.
            modal->close();
        }
    });
}

// The screen a modal window shows (FormView has no meta-object of its own).
qtui::FormView* formViewIn(QWidget& w) {
    for (QWidget* child : w.findChildren<QWidget*>())
        if (auto* view = dynamic_cast<qtui::FormView*>(child)) return view;
    return nullptr;
}

// The button named markShown is what tells a pick list from the other dialogs.
bool isPickList(QWidget& w) {
    return w.findChild<QPushButton*>(QStringLiteral("markShown")) != nullptr;
}
// Pick lists and screens can hold a table too, so both are ruled out before a table counts as the
// sign of a lookup.
bool isLookup(QWidget& w) {
    return !isPickList(w) && w.findChild<QTableView*>() && !formViewIn(w);
}

// Controls the model shows that have no visible widget of their own.
QStringList missingControls(const qtui::FormView& view, const ui::Form& form) {
    QStringList missing;
    for (ui::Control* c : form.controls()) {
        if (c == &form || !c->showing()) continue;
        // Menus and their entries have no widget of their own and would be reported missing every
        // time.
        if (dynamic_cast<ui::Menu*>(c) || dynamic_cast<ui::MenuItem*>(c)) continue;
        QWidget* w = view.widgetOf(*c);
        // A widget that is there but has no area cannot be seen, so it counts as missing as well.
        if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
            missing << QString::fromStdString(c->name());
    }
    return missing;
}

// A region drawn in at most a few flat colours shows nothing.
bool blankRegion(const QImage& image, const QRect& region) {
    QSet<QRgb> colours;
    QRect r = region.intersected(image.rect());
    // Every third pixel in both directions is enough: a region of 300 by 200 takes 100 x 67 =
    // 6,700 samples. Fewer than 6 different colours means blank, and so does a region wholly
    // outside the image, which gives no sample.
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3) colours.insert(image.pixel(x, y));
    return colours.size() < 6;
}

}  // namespace

namespace {

void saveShot(QWidget& w, const QDir& out, const char* file, QTextStream& report, bool& good) {
    QImage shot = w.grab().toImage();
    // Saved before it is judged, so a blank picture can still be looked at.
    shot.save(out.filePath(QString::fromLatin1(file) + ".png"));
    if (blankRegion(shot, shot.rect())) {
        report << "blank " << file << '\n';
        // good is only cleared here and not set, so one failure outlasts the shots that follow.
        good = false;
    } else {
        report << "ok " << file << '\n';
    }
}

QWidget* widgetNamed(qtui::FormView& view, const ui::Form& form, const char* name) {
    ui::Control* c = form.findControl(name);
    // Null for an unknown name and for a control without a widget; callers then leave out the
    // click, and the dialog ends up as unreached.
    return c ? view.widgetOf(*c) : nullptr;
}

// The dialogs: a lookup of the form page, the automatic registration and
// its pick list filtered and marked.
bool dialogTour(qtui::MainWindow& window, qtui::InputGate& gate, ui::Form& form,
                qtui::FormView& view, const QDir& out, QTextStream& report) {
    bool good = true;
    // Set inside the callbacks, so a dialog that did not come is noticed at the end even though
    // nothing threw.
    bool sawLookup = false, sawRoutine = false, sawPickList = false;
    auto* pages = dynamic_cast<ui::PageControl*>(form.findControl("pgcPadrao"));
    auto* tabs = pages ? dynamic_cast<QTabWidget*>(view.widgetOf(*pages)) : nullptr;
    if (!tabs) return false;

    clickTab(*tabs, 1);  // the form page
    settle();
    whenModal(isLookup, [&](QWidget& dialog) {
        sawLookup = true;
        saveShot(dialog, out, "09-pesquisa", report, good);
        static_cast<QDialog&>(dialog).reject();
    });
    if (QWidget* lookup = widgetNamed(view, form, "btnFili")) clickWidget(*lookup);
    settle();
    // The lookup may have started an edit: it is dropped, the tour changes nothing.
    if (auto* registry = dynamic_cast<host::DataSetRegistry*>(&form))
        if (data::ClientDataSet* ds = registry->findDataSet("cdsPedidoWeb"); ds && ds->editing())
            gate.perform([ds] { ds->cancel(); });
    settle();

    clickTab(*tabs, 2);  // the data page: the automatic registration is reachable
    settle();
    // Two waits are nested here. The callback arms the one for the pick list and then clicks; the
    // pick list is filtered, pictured and rejected while that click is still held, and only then
    // is the outer dialog rejected.
    whenModal(
        [](QWidget& w) { return formViewIn(w) != nullptr; },
        [&](QWidget& dialog) {
            sawRoutine = true;
            qtui::FormView* routine = formViewIn(dialog);
            saveShot(dialog, out, "10-cadastro-automatico", report, good);
            ui::Form& screen = routine->form();
            if (QWidget* list = widgetNamed(*routine, screen, "rbtLCliente")) clickWidget(*list);
            settle();
            whenModal(isPickList, [&](QWidget& pick) {
                sawPickList = true;
                // The filter comes first and is given time to act, so the button works on the
                // narrowed list.
                if (auto* filter = pick.findChild<QLineEdit*>()) filter->setText("padar");
                settle();
                if (auto* all = pick.findChild<QPushButton*>(QStringLiteral("markShown")))
                    all->click();
                settle();
                saveShot(pick, out, "11-lista-de-marcacao", report, good);
                // Rejected, not confirmed, so the marks do not reach the screen behind it.
                static_cast<QDialog&>(pick).reject();
            });
            if (QWidget* search = widgetNamed(*routine, screen, "sbtCliente")) clickWidget(*search);
            settle();
            static_cast<QDialog&>(dialog).reject();
        });
    if (QWidget* cadAuto = widgetNamed(view, form, "sbtCadAuto")) clickWidget(*cadAuto);
    settle();
    for (auto [seen, what] : {std::pair{sawLookup, "09-pesquisa"},
                              std::pair{sawRoutine, "10-cadastro-automatico"},
                              std::pair{sawPickList, "11-lista-de-marcacao"}})
        if (!seen) {
            report << "unreached " << what << '\n';
            good = false;
        }
    (void)window;
    return good;
}

}  // namespace

// Returns 0 when every stop was good, 1 when one failed or the screen was not found, and 2 when
// the report cannot be opened or the window has no entry.
int runScreenshotScript(qtui::MainWindow& window, qtui::InputGate& gate, const std::string& dir) {
    QDir out(QString::fromStdString(dir));
    out.mkpath(QStringLiteral("."));
    QFile reportFile(out.filePath(QStringLiteral("report.txt")));
    if (!reportFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return 2;
    QTextStream report(&reportFile);
    // A fixed size is asked for before the first picture, so layouts do not depend on how large
    // the window happened to be.
    window.resize(1120, 760);
    settle();

    bool good = true;
    if (window.entries().empty()) return 2;
    gate.perform(window.entries().front().open);
    settle();
    ui::Form* form = gate.application().findScreen("TfrmPedWebService");
    qtui::FormView* view = form ? window.viewOf(*form) : nullptr;
    if (!form || !view) {
        report << "missing screen PED14000\n";
        return 1;
    }
    for (const Visit& visit : kVisits) {
        auto* pages = dynamic_cast<ui::PageControl*>(form->findControl(visit.pageControl));
        auto* page = pages ? pages->findPage(visit.page) : nullptr;
        auto* tabs = pages ? dynamic_cast<QTabWidget*>(view->widgetOf(*pages)) : nullptr;
        if (!page || !tabs) {
            report << "missing " << visit.file << ' ' << visit.page << '\n';
            good = false;
            continue;
        }
        auto list = pages->pages();
        // The page's place in the model's list serves as the tab number, so the tabs must stand in
        // the same order.
        int index = static_cast<int>(std::find(list.begin(), list.end(), page) - list.begin());
        clickTab(*tabs, index);
        settle();
        QImage shot = window.grab().toImage();
        shot.save(out.filePath(QString::fromLatin1(visit.file) + ".png"));
        // The click can be refused, so the model is asked which page is active. The picture is
        // already saved and shows what was there instead.
        if (pages->activePage() != page) {
            report << "unreached " << visit.file << ' ' << visit.page << '\n';
            good = false;
            continue;
        }
        QWidget* pageWidget = view->widgetOf(*page);
        // The picture is of the whole window, so the page's corner is mapped into it. Only this
        // part is judged, or the menus and frames around an empty page would supply colours
        // enough.
        QRect region(pageWidget->mapTo(&window, QPoint(0, 0)), pageWidget->size());
        QStringList missing = missingControls(*view, *form);
        if (!missing.isEmpty()) {
            report << "missing " << visit.file << ' ' << missing.join(' ') << '\n';
            good = false;
        } else if (blankRegion(shot, region)) {
            report << "blank " << visit.file << '\n';
            good = false;
        } else {
            report << "ok " << visit.file << '\n';
        }
    }
    // The call stands on the left of && on purpose of order: with good first, a failed page would
    // skip the dialogs altogether.
    good = dialogTour(window, gate, *form, *view, out, report) && good;
    // Written out before the window closes, so the report is complete whatever closing sets off.
    report.flush();
    window.close();
    settle();
    return good ? 0 : 1;
}

}  // namespace pedweb::hostapp
