// Moving through PED14000's pages at the desktop: every tab of the page
// tree opens its page when clicked while enabled; a disabled tab refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <set>

#include "DesktopPerson.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/PageControl.h"

namespace pedweb::desktop {
namespace {

// The page a control sits on, or null.
const ui::Page* pageOf(const ui::Control& control) {
    for (const ui::Control* c = control.parent(); c; c = c->parent())
        if (auto* page = dynamic_cast<const ui::Page*>(c)) return page;
    return nullptr;
}

class DesktopPagesTest : public ::testing::Test {
  protected:
    DesktopPagesTest() : form(person.openParameterScreen()) {}

    // Clicks each tab of the page control, then the tabs of the page
    // controls on each page reached.
    void visit(ui::PageControl& pages) {
        const QString name = QString::fromStdString(pages.name());
        auto& tabs = person.widget<QTabWidget>(name);
        const std::vector<ui::Page*> list = pages.pages();
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            ui::Page& page = *list[static_cast<std::size_t>(i)];
            if (!page.visible()) continue;
            SCOPED_TRACE(page.name());
            const ui::Page* before = pages.activePage();
            const int shownBefore = tabs.currentIndex();
            person.clickTab(name, i);
            if (!page.enabled()) {
                EXPECT_EQ(pages.activePage(), before);
                EXPECT_EQ(tabs.currentIndex(), shownBefore);
                continue;
            }
            ASSERT_EQ(pages.activePage(), &page);
            EXPECT_EQ(tabs.currentIndex(), i);
            EXPECT_TRUE(tabs.currentWidget()->isVisible());
            reached.insert(page.name());
            for (ui::Control* c : form.controls())
                if (auto* inner = dynamic_cast<ui::PageControl*>(c);
                    inner && pageOf(*inner) == &page)
                    visit(*inner);
        }
    }

    DesktopPerson person;
    ui::Form& form;
    std::set<std::string> reached;
};

TEST_F(DesktopPagesTest, EveryTabOfThePageTreeIsReachedByClickingIt) {
    auto& main = dynamic_cast<ui::PageControl&>(*form.findControl("pgcPadrao"));
    visit(main);
    std::set<std::string> visible;
    for (ui::Control* c : form.controls())
        if (auto* page = dynamic_cast<ui::Page*>(c); page && page->visible())
            visible.insert(page->name());
    EXPECT_EQ(reached, visible);
    EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
        << person.dialogs.unexpected().join('\n').toStdString();
}

TEST_F(DesktopPagesTest, DisabledTabsRefuseTheClickWhileARecordIsNew) {
    person.click("sbtIncluir");
    auto& main = dynamic_cast<ui::PageControl&>(*form.findControl("pgcPadrao"));
    auto& tabs = person.widget<QTabWidget>("pgcPadrao");
    ASSERT_EQ(main.activePage()->name(), "tshFormulario");
    for (const char* locked : {"tshPadrao", "tshDados"}) {
        SCOPED_TRACE(locked);
        ui::Page* page = main.findPage(locked);
        ASSERT_FALSE(page->enabled());
        auto list = main.pages();
        int index = static_cast<int>(std::find(list.begin(), list.end(), page) - list.begin());
        EXPECT_FALSE(tabs.isTabEnabled(index));
        person.clickTab("pgcPadrao", index);
        EXPECT_EQ(main.activePage()->name(), "tshFormulario");
        EXPECT_EQ(tabs.currentWidget()->objectName(), "tshFormulario");
    }
}

// Operação by keyboard: Alt+O, D, then a sub-page's letter shows the data
// page on that sub-page with the keyboard on its grid; the separator above
// Dados is a line, with no text.
TEST_F(DesktopPagesTest, OperacaoMenuReachesTheDataSubPagesByKeyboard) {
    auto* separator = person.window().findChild<QAction*>("N1");
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_TRUE(separator->text().isEmpty()) << separator->text().toStdString();
    struct Entry {
        Qt::Key letter;
        const char* pageControl;
        const char* page;
        const char* grid;
    };
    for (Entry e : {Entry{Qt::Key_M, "pgcDados", "tshModPgto", "dbgMod"},
                    Entry{Qt::Key_P, "pgcProdutos", "tshProd", "dbgProduto"},
                    Entry{Qt::Key_F, "pgcProdutos", "tshFoto", "dbgFoto"},
                    Entry{Qt::Key_I, "pgcPedidos", "tshItem", "dbgItem"}}) {
        SCOPED_TRACE(e.page);
        person.key(Qt::Key_O, Qt::AltModifier);
        person.key(Qt::Key_D);
        person.key(e.letter);
        auto& pages = dynamic_cast<ui::PageControl&>(*form.findControl(e.pageControl));
        EXPECT_EQ(pages.activePage()->name(), e.page);
        EXPECT_EQ(person.widget<QTabWidget>(e.pageControl).currentWidget()->objectName().toStdString(),
                  e.page);
        ASSERT_NE(person.focused(), nullptr);
        EXPECT_EQ(person.focused()->objectName().toStdString(), e.grid);
    }
}

// Tab and Shift+Tab walk the controls a person sees, in the screen's tab
// order, from the tab of each page reached: never a control on a page not
// shown, hidden, disabled or drawn by no visible widget. A grid keeps Tab
// for its columns: Ctrl+Tab (Ctrl+Shift+Tab) leaves it and the walk goes on,
// round the whole screen.
class DesktopTabTest : public DesktopPagesTest {
  protected:
    // The control with the model's focus, checked against what Qt shows.
    std::string visitedStop(ui::Form& screen) {
        ui::Control* now = screen.focusedControl();
        if (!now) {
            ADD_FAILURE() << "no control has the focus";
            return {};
        }
        EXPECT_TRUE(now->usable()) << now->name();
        QWidget* shown = person.focused();
        if (!shown) {
            ADD_FAILURE() << now->name() << ": no widget has the focus";
            return now->name();
        }
        // A page control's keyboard focus is its tab bar.
        QWidget* named = shown->objectName() == "qt_tabwidget_tabbar" ? shown->parentWidget() : shown;
        EXPECT_EQ(named->objectName().toStdString(), now->name());
        EXPECT_TRUE(shown->isVisible()) << now->name();
        EXPECT_TRUE(shown->isEnabled()) << now->name();
        return now->name();
    }

    void walkFrom(ui::Form& screen, const std::string& start, bool backwards) {
        SCOPED_TRACE(start + (backwards ? " backwards" : " forwards"));
        std::vector<std::string> order;
        for (ui::Control* c : screen.tabSequence()) order.push_back(c->name());
        auto at = std::find(order.begin(), order.end(), start);
        ASSERT_NE(at, order.end());
        std::rotate(order.begin(), at, order.end());
        if (backwards) std::reverse(order.begin() + 1, order.end());
        std::vector<std::string> walked{visitedStop(screen)};
        for (std::size_t i = 1; i < order.size(); ++i) {
            Qt::KeyboardModifiers mods = backwards ? Qt::ShiftModifier : Qt::NoModifier;
            if (dynamic_cast<ui::DBGrid*>(screen.focusedControl())) mods |= Qt::ControlModifier;
            person.key(backwards ? Qt::Key_Backtab : Qt::Key_Tab, mods);
            walked.push_back(visitedStop(screen));
        }
        EXPECT_EQ(walked, order);
    }
};

TEST_F(DesktopTabTest, TabAndShiftTabVisitOnlyVisibleEnabledControlsInTabOrder) {
    struct Tab {
        const char* pageControl;
        int index;
    };
    for (bool backwards : {false, true})
        for (Tab tab : {Tab{"pgcPadrao", 1}, Tab{"pgcPadrao", 0}, Tab{"pgcPadrao", 2},
                        Tab{"pgcDados", 1}, Tab{"pgcProdutos", 1}, Tab{"pgcDados", 2},
                        Tab{"pgcDados", 3}, Tab{"pgcPedidos", 1}}) {
            person.clickTab(tab.pageControl, tab.index);
            ASSERT_NE(form.focusedControl(), nullptr);
            walkFrom(form, form.focusedControl()->name(), backwards);
        }
}

// The same in PED14001, from the control it opens on, with "Intervalo" and
// the client "Lista" chosen so that the range edits, their lookup buttons
// and the client search button are stops too.
TEST_F(DesktopTabTest, TabAndShiftTabGoRoundTheAutomaticRegistration) {
    bool walked = false;
    std::size_t stops = 0;
    QTimer::singleShot(300, [&] {
        ui::Form* cadAuto = person.findScreen("TfrmCadAuto");
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!cadAuto || !dialog) return;
        for (const char* choice : {"rbtIntervalo", "rbtLCliente"}) person.click(choice);
        stops = cadAuto->tabSequence().size();
        for (bool backwards : {false, true}) {
            person.click("medWeb");
            walkFrom(*cadAuto, "medWeb", backwards);
        }
        walked = true;
        dialog->close();
    });
    person.click("sbtCadAuto");
    EXPECT_TRUE(walked);
    EXPECT_EQ(stops, 19u);  // 12 edits, check boxes and radios, 7 lookup and search buttons
}

}  // namespace
}  // namespace pedweb::desktop
