// Focus moves and the data-bound edit: text written before the exit event,
// auto edit, refresh on field changes, buttons that keep the focus away.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/Containers.h"
#include "ui/Edits.h"

namespace pedweb::ui {
namespace {

// Two edits share a panel, while the button sits directly on the form. The handlers write to one
// shared log, so a test can compare the order of events across controls.
class FocusFixture : public ::testing::Test {
  protected:
    FocusFixture() {
        testing::fillDataSet(ds, {{"CODE", 4}, {"NAME", 20}}, {{"0001", "Um"}, {"0002", "Dois"}});
        form.setServices(&services);
        auto& panel = form.add<Panel>("panForm");
        code = &panel.add<DBEdit>("dbeCODE");
        name = &panel.add<DBEdit>("dbeNAME");
        confirm = &form.add<ToolbarButton>("sbtConfirm");
        for (DBEdit* e : {code, name}) e->setDataSource(&source);
        code->setDataField("CODE");
        name->setDataField("NAME");
        code->onEnter = [this](Control& c) { events.push_back("enter " + c.name()); };
        code->onExit = [this](Control& c) {
            // Reads the field and not the text of the edit, so the log proves what had already
            // been written when the exit event ran.
            events.push_back("exit " + c.name() + " with " + ds.fieldByName("CODE").asString());
        };
        name->onEnter = [this](Control& c) { events.push_back("enter " + c.name()); };
        panel.onExit = [this](Control& c) { events.push_back("exit " + c.name()); };
    }

    // Declaration order matters: the source needs the data set, and the form points to the source
    // and the services. Members are destroyed in reverse order, so the form goes before the
    // objects it refers to.
    data::ClientDataSet ds{"cds"};
    data::DataSource source{"dts", &ds};
    testing::RecordingServices services;
    Form form{"frmTest"};
    DBEdit* code = nullptr;
    DBEdit* name = nullptr;
    ToolbarButton* confirm = nullptr;
    std::vector<std::string> events;
};

TEST_F(FocusFixture, TypingPutsTheDataSetIntoEditAndKeepsTheTextPending) {
    clearText(*code);
    typeText(*code, "7");
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    EXPECT_TRUE(code->modified());
    // The edit and the field differ on purpose here: "7" is pending in the control while the
    // record still holds "0001".
    EXPECT_EQ(ds.fieldByName("CODE").asString(), "0001") << "written only when the edit is left";
    EXPECT_EQ(code->text(), "7");
}

TEST_F(FocusFixture, LeavingWritesTheTextBeforeTheExitEventThenEntersTheNext) {
    clearText(*code);
    typeText(*code, "9");
    // Drops whatever was logged on the way into the first edit, so that only the move under test
    // is compared.
    events.clear();
    focus(*name);
    // The "9" in the exit entry shows that the field was written first. Both edits are inside the
    // panel, so the panel's own exit is not raised.
    EXPECT_EQ(events, (std::vector<std::string>{"exit dbeCODE with 9", "enter dbeNAME"}));
    EXPECT_EQ(form.focusedControl(), name);
}

TEST_F(FocusFixture, LeavingAContainerRaisesItsExitAfterTheControls) {
    focus(*code);
    // This edit belongs to the form and not to the panel, so moving to it leaves the container as
    // well. The inner control exits first, then the panel.
    auto& outside = form.add<Edit>("edtOutside");
    events.clear();
    focus(outside);
    EXPECT_EQ(events, (std::vector<std::string>{"exit dbeCODE with 0001", "exit panForm"}));
}

TEST_F(FocusFixture, AnExitEventThatRaisesKeepsTheFocusAndShowsTheError) {
    focus(*code);
    // Replaces the logging handler. The exit event runs before the focus changes hands, so raising
    // in it cancels the move and the user stays on the rejected value.
    code->onExit = [](Control&) { throw UserError("Código inválido."); };
    focus(*name);
    EXPECT_EQ(form.focusedControl(), code);
    EXPECT_EQ(services.errors, std::vector<std::string>{"Código inválido."});
}

TEST_F(FocusFixture, ToolbarButtonsTakeNoFocusSoThePendingTextStaysPending) {
    int clicks = 0;
    confirm->onClick = [&](Control&) { ++clicks; };
    clearText(*code);
    typeText(*code, "5");
    events.clear();
    // The click handler runs although no exit event fires, so code behind a toolbar button can
    // meet text that is not yet in the field.
    click(*confirm);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(form.focusedControl(), code);
    EXPECT_TRUE(code->modified());
}

TEST_F(FocusFixture, PostingWritesThePendingTextOfEveryEdit) {
    clearText(*code);
    typeText(*code, "8");
    // This edit never had the focus, so the post has to collect pending text from all edits bound
    // to the data set and not just from the focused one.
    name->setText("Oito");  // from code: like typing
    ds.post();
    EXPECT_EQ(ds.fieldByName("CODE").asString(), "8");
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "Oito");
}

TEST_F(FocusFixture, TextAssignedFromCodeStartsAnEditAndRaisesChange) {
    int changes = 0;
    name->onChange = [&](Control&) { ++changes; };
    name->setText("Novo");
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(name->modified());
}

TEST_F(FocusFixture, TextAssignedFromCodeSurvivesFocusingTheEdit) {
    // The new text is still pending when the edit gets the focus. Entering must not reload the old
    // "0001" from the field, or the assigned value would be lost before the exit could write it.
    code->setText("0042");  // what a lookup's after-pick does
    focus(*code);
    focus(*name);
    EXPECT_EQ(ds.fieldByName("CODE").asString(), "0042");
}

// Of the five data set calls only two change what the edit shows: assigning NAME gives "Mudou",
// and moving to the second record gives "Dois". Opening the edit, changing CODE and posting must
// raise nothing here.
TEST_F(FocusFixture, FieldChangesAndScrollsRefreshTheTextAndRaiseChange) {
    std::vector<std::string> seen;
    name->onChange = [&](Control& c) { seen.push_back(static_cast<DBEdit&>(c).text()); };
    ds.edit();
    ds.fieldByName("NAME").setAsString("Mudou");
    ds.fieldByName("CODE").setAsString("0009");  // another field: no change of this edit
    ds.post();
    ds.next();
    EXPECT_EQ(seen, (std::vector<std::string>{"Mudou", "Dois"}));
}

TEST_F(FocusFixture, EscapeDropsThePendingText) {
    clearText(*code);
    typeText(*code, "3");
    // Dropping the pending text makes the edit show the field again, which still holds "0001"
    // because nothing was written.
    pressKey(*code, "Escape");
    EXPECT_FALSE(code->modified());
    EXPECT_EQ(code->text(), "0001");
}

TEST_F(FocusFixture, KeyPressHandlerSwallowsCharacters) {
    // The key is passed by reference, and setting it to zero discards the character. Typing "1-2"
    // therefore leaves "12".
    code->onKeyPress = [](Control&, char32_t& key) {
        if (key == U'-') key = 0;
    };
    clearText(*code);
    typeText(*code, "1-2");
    EXPECT_EQ(code->text(), "12");
}

TEST_F(FocusFixture, MaskedFieldAcceptsOnlyDigits) {
    // The mask is set on the field after the edit was bound, and the edit must still obey it. The
    // letters are refused, text() gives "12" without blanks, and displayText() fills the four
    // positions.
    ds.fieldByName("CODE").setEditMask("9999;1; ");
    clearText(*code);
    typeText(*code, "1a2b");
    EXPECT_EQ(code->text(), "12");
    EXPECT_EQ(code->displayText(), "12  ");
}

TEST_F(FocusFixture, TabMovesInTabOrder) {
    // The order is the reverse of creation, so the test would fail if Tab followed the order in
    // which the controls were added.
    name->setTabOrder(0);
    code->setTabOrder(1);
    focus(*name);
    pressKey(*name, "Tab");
    EXPECT_EQ(form.focusedControl(), code);
    pressKey(*code, "Shift+Tab");
    EXPECT_EQ(form.focusedControl(), name);
}

TEST_F(FocusFixture, CodeFocusOnAControlThatCannotTakeItIsIgnored) {
    focus(*code);
    name->setEnabled(false);
    // Neither request raises an error or moves the focus: the first target is disabled, and the
    // second is a toolbar button, which takes no focus even when enabled.
    form.setFocus(*name);
    form.setFocus(*confirm);
    EXPECT_EQ(form.focusedControl(), code);
}

}  // namespace
}  // namespace pedweb::ui
