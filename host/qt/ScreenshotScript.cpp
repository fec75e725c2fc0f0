#include "ScreenshotScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>

#include "adapters/qt/FormView.h"
#include "adapters/qt/InputGate.h"
#include "adapters/qt/MainWindow.h"
#include "host/Application.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"

namespace pedweb::hostapp {

namespace {

struct Visit {
    const char* file;
    const char* pageControl;
    const char* page;
};

// The list, form and data pages, then the data page's own tabs.
constexpr Visit kVisits[] = {
    {"01-lista", "pgcPadrao", "tshPadrao"},
    {"02-formulario", "pgcPadrao", "tshFormulario"},
    {"03-dados-clientes", "pgcPadrao", "tshDados"},
    {"04-dados-produtos", "pgcDados", "tshProduto"},
    {"05-dados-modalidade", "pgcDados", "tshModPgto"},
    {"06-dados-pedidos", "pgcDados", "tshPedidos"},
};

// Lets deferred refreshes, layouts and paints run.
void settle() {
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
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QApplication::sendEvent(bar, &release);
}

// Controls the model shows that have no visible widget of their own.
QStringList missingControls(const qtui::FormView& view, const ui::Form& form) {
    QStringList missing;
    for (ui::Control* c : form.controls()) {
        if (c == &form || !c->showing()) continue;
        if (dynamic_cast<ui::Menu*>(c) || dynamic_cast<ui::MenuItem*>(c)) continue;
        QWidget* w = view.widgetOf(*c);
        if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
            missing << QString::fromStdString(c->name());
    }
    return missing;
}

// A region drawn in at most a few flat colours shows nothing.
bool blankRegion(const QImage& image, const QRect& region) {
    QSet<QRgb> colours;
    QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3) colours.insert(image.pixel(x, y));
    return colours.size() < 6;
}

}  // namespace

int runScreenshotScript(qtui::MainWindow& window, qtui::InputGate& gate, const std::string& dir) {
    QDir out(QString::fromStdString(dir));
    out.mkpath(QStringLiteral("."));
    QFile reportFile(out.filePath(QStringLiteral("report.txt")));
    if (!reportFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return 2;
    QTextStream report(&reportFile);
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
        int index = static_cast<int>(std::find(list.begin(), list.end(), page) - list.begin());
        clickTab(*tabs, index);
        settle();
        QImage shot = window.grab().toImage();
        shot.save(out.filePath(QString::fromLatin1(visit.file) + ".png"));
        if (pages->activePage() != page) {
            report << "unreached " << visit.file << ' ' << visit.page << '\n';
            good = false;
            continue;
        }
        QWidget* pageWidget = view->widgetOf(*page);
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
    report.flush();
    window.close();
    settle();
    return good ? 0 : 1;
}

}  // namespace pedweb::hostapp
