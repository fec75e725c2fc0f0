// Pages, usability through parents and the refusals of the user actions.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/Choices.h"
#include "ui/Containers.h"
#include "ui/Edits.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"

namespace pedweb::ui {
namespace {

// Builds the chain form, pgcMain, tshDetail, grbGroup, edtInGroup, with a second edit directly on
// tshList. The tests start with tshList as the current page, so edtInGroup is on a page that is
// not showing until a test switches to it.
class PagesFixture : public ::testing::Test {
  public:  // the table rows below reach into the fixture
    PagesFixture() {
        form.setServices(&services);
        pages = &form.add<PageControl>("pgcMain");
        list = &pages->add<Page>("tshList");
        detail = &pages->add<Page>("tshDetail");
        group = &detail->add<GroupBox>("grbGroup");
        edit = &group->add<Edit>("edtInGroup");
        listEdit = &list->add<Edit>("edtOnList");
        pages->onChange = [this](Control&) { ++changes; };
    }

    testing::RecordingServices services;
    Form form{"frmPages"};
    PageControl* pages = nullptr;
    Page *list = nullptr, *detail = nullptr;
    GroupBox* group = nullptr;
    Edit *edit = nullptr, *listEdit = nullptr;
    int changes = 0;
};

TEST_F(PagesFixture, TheUserSelectingAPageRaisesChangeButCodeDoesNot) {
    selectPage(*pages, "tshDetail");
    EXPECT_EQ(pages->activePage(), detail);
    EXPECT_EQ(changes, 1);
    // Switching back from code leaves the count at 1 and makes tshList current, which sets up the
    // next step: selecting the current page as a user raises nothing either.
    pages->setActivePage(*list);
    EXPECT_EQ(changes, 1);
    selectPage(*pages, "tshList");  // already current
    EXPECT_EQ(changes, 1);
}

TEST_F(PagesFixture, ADisabledOrHiddenPageCannotBeSelected) {
    detail->setEnabled(false);
    EXPECT_THROW(selectPage(*pages, "tshDetail"), ActionError);
    // Enabled again so that being hidden is the only reason left for the next refusal.
    detail->setEnabled(true);
    detail->setVisible(false);
    EXPECT_THROW(selectPage(*pages, "tshDetail"), ActionError);
    EXPECT_THROW(selectPage(*pages, "tshNowhere"), ActionError);
    EXPECT_EQ(pages->activePage(), list);
    EXPECT_EQ(changes, 0);
}

TEST_F(PagesFixture, CodeMayShowADisabledPage) {
    detail->setEnabled(false);
    pages->setActivePage(*detail);
    EXPECT_EQ(pages->activePage(), detail);
}

TEST_F(PagesFixture, SelectingAPageLeavesTheFocusedEditFirst) {
    std::vector<std::string> events;
    listEdit->onExit = [&](Control&) { events.push_back("exit"); };
    // Takes the place of the fixture's counting handler, so that both events land in one list and
    // their order can be compared.
    pages->onChange = [&](Control&) { events.push_back("change"); };
    focus(*listEdit);
    selectPage(*pages, "tshDetail");
    EXPECT_EQ(events, (std::vector<std::string>{"exit", "change"}));
}

// One way of making the edit usable or not; arrange changes the fixture just before the check.
struct UsableCase {
    const char* name;
    std::function<void(PagesFixture&)> arrange;
    bool usable;
};

// PagesFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Usability : public PagesFixture, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(Usability, FollowsEveryParent) {
    // Must come before arrange: with tshList still current the edit would be unusable in every
    // case, and the page_not_current case relies on undoing this switch.
    pages->setActivePage(*detail);
    GetParam().arrange(*this);
    EXPECT_EQ(edit->usable(), GetParam().usable);
    if (!GetParam().usable) {
        EXPECT_THROW(typeText(*edit, "x"), ActionError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parents, Usability,
    ::testing::Values(
        UsableCase{"all_enabled", [](PagesFixture&) {}, true},
        UsableCase{"own_flag_off", [](PagesFixture& f) { f.edit->setEnabled(false); }, false},
        UsableCase{"group_disabled", [](PagesFixture& f) { f.group->setEnabled(false); }, false},
        UsableCase{"group_hidden", [](PagesFixture& f) { f.group->setVisible(false); }, false},
        UsableCase{"page_disabled", [](PagesFixture& f) { f.detail->setEnabled(false); }, false},
        UsableCase{"page_not_current", [](PagesFixture& f) { f.pages->setActivePage(*f.list); },
                   false},
        UsableCase{"form_disabled", [](PagesFixture& f) { f.form.setEnabled(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagesFixture, ActionsRefuseWhatAPersonCannotDo) {
    auto& label = form.add<Label>("lblTitle");
    auto& button = list->add<ToolbarButton>("sbtOnList");
    button.setEnabled(false);
    EXPECT_THROW(click(label), ActionError) << "a label is not clickable";
    EXPECT_THROW(click(button), ActionError) << "disabled";
    EXPECT_THROW(focus(button), ActionError) << "takes no focus";
    // The edit is enabled and on the current page, so the refusal comes from the key text.
    EXPECT_THROW(pressKey(*listEdit, "Ctrl+Nope"), ActionError);
    EXPECT_THROW(form.find("nothingHere"), ActionError);
}

TEST_F(PagesFixture, RadioGroupFromCodeRaisesNoClickAndTheUserRaisesOne) {
    auto& group2 = list->add<RadioGroup>("rdgKind");
    group2.setItems({"Orçamento", "Pedido"});
    int clicks = 0;
    group2.onClick = [&](Control&) { ++clicks; };
    // Set from code, so the count stays 0.
    group2.setItemIndex(1);
    {
        // The handler is detached only until the end of this block. Moving to index 0 here makes
        // the later choice of index 1 a real change, which gives the single click counted below.
        SuspendHandler keep(group2.onClick);
        selectIndex(group2, 0);  // handler detached: nothing runs
    }
    selectIndex(group2, 1);
    selectIndex(group2, 1);  // already chosen
    EXPECT_EQ(clicks, 1);
    // The group has two items, so index 2 is the first one out of range.
    EXPECT_THROW(selectIndex(group2, 2), ActionError);
}

TEST_F(PagesFixture, MenuShortcutIsTakenBeforeTheControlSeesTheKey) {
    auto& menu = form.add<Menu>("mnuMain");
    auto& item = menu.add<MenuItem>("mnuAuto");
    item.setCaption("Cadastro &Automático");
    item.setShortcut("Ctrl+A");
    auto& box = list->add<CheckBox>("chbOnList");
    int clicks = 0, keysSeen = 0;
    item.onClick = [&](Control&) { ++clicks; };
    box.onKeyDown = [&](Control&, KeyCode&, ShiftState) { ++keysSeen; };
    pressKey(box, "Ctrl+A");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keysSeen, 0);
    // The letter after the & in the caption is the accelerator, here the A of "Automático"; it is
    // separate from the Ctrl+A shortcut.
    EXPECT_EQ(item.accelerator(), U'A');
    // A disabled entry no longer claims its shortcut, so the same key now reaches the check box:
    // clicks stays at 1 and keysSeen goes from 0 to 1.
    item.setEnabled(false);
    pressKey(box, "Ctrl+A");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keysSeen, 1);
}

// Ctrl+A is the menu entry's while the entry can be used, in an edit too
// (the screen shows that shortcut); with the entry off it selects the
// edit's text.
TEST_F(PagesFixture, CtrlAIsTheMenuEntrysWhileUsableAndElseSelectsTheText) {
    auto& menu = form.add<Menu>("mnuMain");
    auto& item = menu.add<MenuItem>("mnuAuto");
    item.setShortcut("Ctrl+A");
    int clicks = 0;
    item.onClick = [&](Control&) { ++clicks; };
    typeText(*listEdit, "loja");
    pressKey(*listEdit, "Ctrl+A");
    EXPECT_EQ(clicks, 1);
    // An empty selection shows that the edit did not also act on the key the menu took.
    EXPECT_EQ(listEdit->selectedText(), "");
    item.setEnabled(false);
    pressKey(*listEdit, "Ctrl+A");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(listEdit->selectedText(), "loja");
    // Typing replaces the selected "loja", so the text becomes "x" and not "lojax".
    typeText(*listEdit, "x");
    EXPECT_EQ(listEdit->text(), "x");
    pressKey(*listEdit, "Ctrl+Shift+A");  // not select-all: nothing bound, nothing typed
    EXPECT_EQ(listEdit->text(), "x");
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace pedweb::ui
