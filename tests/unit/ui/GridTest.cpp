// The data-aware grid: cell editing, column exit/enter order, row moves
// posting the pending edit, keys.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/DBGrid.h"
#include "ui/Edits.h"

namespace pedweb::ui {
namespace {

// The grid shows three records with two editable columns and a read-only one. The column events go
// to one log, which lets the tests check their order and the field value at that moment.
class GridFixture : public ::testing::Test {
  protected:
    GridFixture() {
        testing::fillDataSet(ds, {{"CODE", 5}, {"NAME", 20}, {"NOTE", 20}},
                             {{"00001", "Um", ""}, {"00002", "Dois", ""}, {"00003", "Tres", ""}});
        form.setServices(&services);
        grid = &form.add<DBGrid>("dbgList");
        grid->setDataSource(&source);
        grid->addColumn("CODE", 60);
        grid->addColumn("NAME", 200);
        grid->addColumn("NOTE", 200).setReadOnly(true);
        grid->onColExit = [this](Control&) {
            // During the exit event the column being left is still the selected one, so its name
            // and its field value can be read through the grid.
            log.push_back("exit " + grid->selectedColumn()->fieldName() + " with " +
                          grid->selectedField()->asString());
        };
        grid->onColEnter = [this](Control&) {
            log.push_back("enter " + grid->selectedColumn()->fieldName());
        };
    }

    data::ClientDataSet ds{"cds"};
    data::DataSource source{"dts", &ds};
    testing::RecordingServices services;
    Form form{"frmGrid"};
    DBGrid* grid = nullptr;
    std::vector<std::string> log;
};

TEST_F(GridFixture, LeavingAColumnWritesTheCellBeforeColExitThenEntersTheNew) {
    gridCell(*grid, 0, "NAME");
    // Selecting the first cell may log column events of its own, so they are dropped before the
    // move under test.
    log.clear();
    clearText(*grid);
    typeText(*grid, "Novo");
    EXPECT_EQ(ds.state(), data::DataSetState::Edit) << "typing starts the edit";
    gridCell(*grid, 0, "CODE");
    EXPECT_EQ(log, (std::vector<std::string>{"exit NAME with Novo", "enter CODE"}));
}

TEST_F(GridFixture, MovingToAnotherRowPostsThePendingCell) {
    gridCell(*grid, 0, "NAME");
    clearText(*grid);
    typeText(*grid, "Primeiro");
    // Rows count from zero, as recNo() does. The move first writes the cell and posts the record,
    // and then goes to row 2, so the test has to return to the first record to read the saved
    // name.
    gridCell(*grid, 2, "NAME");
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 2);
    ds.first();
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "Primeiro");
}

TEST_F(GridFixture, AFailedPostKeepsTheRowAndTheEdit) {
    // The veto makes the post that comes before a row change fail. The move is then given up: the
    // message is shown once, and the grid stays on record 0 with the edit open.
    ds.beforePost = [](data::ClientDataSet&) { throw UserError("Nome deve ser informado."); };
    gridCell(*grid, 0, "NAME");
    clearText(*grid);
    typeText(*grid, "X");
    gridCell(*grid, 1, "NAME");
    EXPECT_EQ(services.errors, std::vector<std::string>{"Nome deve ser informado."});
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(GridFixture, AColExitThatRaisesKeepsTheColumn) {
    gridCell(*grid, 0, "CODE");
    grid->onColExit = [this](Control&) {
        // Selecting the column that is already current must not count as entering it. The throw
        // then stops the move to NAME, so the log stays empty.
        grid->setSelectedField("CODE");  // what a validation's focus does
        throw UserError("Código não cadastrado.");
    };
    log.clear();
    gridCell(*grid, 0, "NAME");
    EXPECT_EQ(grid->selectedColumn()->fieldName(), "CODE");
    EXPECT_TRUE(log.empty()) << "no column was entered";
    EXPECT_EQ(services.errors.size(), 1u);
}

TEST_F(GridFixture, AColExitThatSelectsAnotherColumnWins) {
    gridCell(*grid, 0, "CODE");
    // The handler changes the selection in the middle of a move. The grid has to notice this after
    // the event and keep NOTE, or it would overwrite the choice with the NAME it was heading for.
    grid->onColExit = [this](Control&) { grid->setSelectedField("NOTE"); };
    gridCell(*grid, 0, "NAME");
    EXPECT_EQ(grid->selectedColumn()->fieldName(), "NOTE");
}

TEST_F(GridFixture, ReadOnlyColumnsAndTheEditingOptionRefuseTyping) {
    // Two separate barriers are tried: first a read-only column, then an editable column with
    // editing switched off for the whole grid. In both cases typing must not even open an edit on
    // the data set.
    gridCell(*grid, 1, "NOTE");
    EXPECT_FALSE(grid->canEditCell());
    typeText(*grid, "z");
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    gridCell(*grid, 1, "NAME");
    grid->setOption(GridOption::Editing, false);
    typeText(*grid, "z");
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    EXPECT_EQ(inspect(*grid).find("editing")->as<bool>(), false);
}

TEST_F(GridFixture, EscapeDropsTheCellTextThenCancelsTheEdit) {
    gridCell(*grid, 0, "NAME");
    // Typing opens the edit and leaves text pending in the cell. The first Escape discards only
    // that text and the record stays in edit; the second, with nothing pending, cancels the record
    // edit itself.
    typeText(*grid, "!");
    pressKey(*grid, "Escape");
    EXPECT_EQ(grid->editorText(), "Um");
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    pressKey(*grid, "Escape");
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
}

TEST_F(GridFixture, KeysMoveBetweenColumnsAndRows) {
    gridCell(*grid, 0, "CODE");
    pressKey(*grid, "Tab");
    EXPECT_EQ(grid->selectedIndex(), 1);
    pressKey(*grid, "Down");
    pressKey(*grid, "Down");
    // From row 0 the first two presses reach row 2, and the third finds no further row. The count
    // of 3 proves that no empty record was added.
    pressKey(*grid, "Down");  // last row: stays, nothing appended
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.recordCount(), 3);
    pressKey(*grid, "Ctrl+Home");
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(GridFixture, CtrlDeleteAsksFirst) {
    gridCell(*grid, 1, "CODE");
    // Sets the reply the recording services give to the question. A refusal keeps all three
    // records and a yes removes one, and both attempts are logged as questions.
    services.answer = false;
    pressKey(*grid, "Ctrl+Delete");
    EXPECT_EQ(ds.recordCount(), 3);
    services.answer = true;
    pressKey(*grid, "Ctrl+Delete");
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(services.questions.size(), 2u);
}

TEST_F(GridFixture, KeyPressErrorSwallowsTheCharacter) {
    grid->onKeyPress = [](Control&, char32_t& key) {
        // Raising here has the same effect on the character as a zero key, and the message is
        // shown as well. The later letters still arrive, so "seta" ends as "sta" with a single
        // error.
        if (key == U'e') throw UserError("Modalidade deve ser informada.");
    };
    gridCell(*grid, 0, "NAME");
    clearText(*grid);
    typeText(*grid, "seta");
    EXPECT_EQ(grid->editorText(), "sta");
    EXPECT_EQ(services.errors.size(), 1u);
}

TEST_F(GridFixture, MaskOfTheFieldAppliesInTheCell) {
    ds.fieldByName("CODE").setEditMask("99999;1; ");
    gridCell(*grid, 0, "CODE");
    clearText(*grid);
    // The x does not fit a digit position and is skipped. Enter writes the cell to the field, and
    // the unfilled positions are not stored, so the result is "42" and not a padded text.
    typeText(*grid, "4x2");
    pressKey(*grid, "Enter");
    EXPECT_EQ(ds.fieldByName("CODE").asString(), "42");
}

TEST_F(GridFixture, EditButtonOnlyWhereTheCellShowsOne) {
    int clicks = 0;
    grid->onEditButtonClick = [&](Control&) { ++clicks; };
    gridCell(*grid, 0, "CODE");
    // The action helpers throw to the test itself when the target does not exist on screen, here a
    // button the cell does not show, and below a row beyond the three records and an unknown
    // column.
    EXPECT_THROW(gridEditButton(*grid), ActionError);
    grid->column(0).setButton(ColumnButton::Ellipsis);
    gridEditButton(*grid);
    EXPECT_EQ(clicks, 1);
    EXPECT_THROW(gridCell(*grid, 7, "CODE"), ActionError);
    EXPECT_THROW(gridCell(*grid, 0, "MISSING"), ActionError);
}

TEST_F(GridFixture, CancelOnExitDropsAnUntouchedNewRow) {
    auto& other = form.add<Edit>("edtOther");
    grid->setOption(GridOption::CancelOnExit, true);
    focus(*grid);
    // The new row is never typed into. When the focus leaves the grid, the option cancels the
    // insert instead of posting it, so the original three records remain.
    ds.insert();
    focus(other);
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 3);
}

}  // namespace
}  // namespace pedweb::ui
