// Moving through PED14000's pages at the desktop: every tab of the page
// tree opens its page when clicked while enabled; a disabled tab refuses.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <set>

#include "DesktopPerson.h"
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

}  // namespace
}  // namespace pedweb::desktop
