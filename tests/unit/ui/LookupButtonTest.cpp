// The lookup button: before-pick, the empty-list error, the host's pick
// dialog, after-pick; and no focus taken from the edit.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/Edits.h"

namespace pedweb::ui {
namespace {

class LookupFixture : public ::testing::Test {
  protected:
    LookupFixture() {
        form.setServices(&services);
        code = &form.add<Edit>("edtCode");
        button = &form.add<LookupButton>("btnCode");
        button->setAssociate(code);
        button->setDataSource(&source);
        button->setEmptyError("Não há filial cadastrada.");
        // The data set is filled at click time from rows, so a test can change rows before
        // clicking. The check on fields keeps a second click from defining the same fields again.
        button->onBeforePesq = [this](LookupButton&, bool&) {
            log.push_back("before");
            if (ds.fields().empty()) testing::fillDataSet(ds, {{"CDFILIAL", 4}}, rows);
        };
        button->onAfterPesq = [this](LookupButton&) {
            log.push_back("after " + ds.fieldByName("CDFILIAL").asString());
        };
    }

    // Members are destroyed in reverse order, so the form and its controls go before the services,
    // source and data set they were given pointers to. Keep the form declared after those three.
    data::ClientDataSet ds{"qryFili"};
    data::DataSource source{"dtsFili", &ds};
    testing::RecordingServices services;
    Form form{"frmLookup"};
    Edit* code = nullptr;
    LookupButton* button = nullptr;
    std::vector<std::vector<std::string>> rows{{"0001"}, {"0002"}};
    std::vector<std::string> log;
};

// The recording host accepts the pick without moving the cursor, and fillDataSet ends on the first
// row, hence "after 0001".
TEST_F(LookupFixture, PickRunsBeforeThenAfterWithTheRowCurrent) {
    focus(*code);
    int exits = 0;
    code->onExit = [&](Control&) { ++exits; };
    click(*button);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after 0001"}));
    EXPECT_EQ(exits, 0) << "the lookup button takes no focus";
    EXPECT_EQ(form.focusedControl(), code);
}

TEST_F(LookupFixture, CancelledPickRaisesNoAfter) {
    services.pick = false;
    click(*button);
    EXPECT_EQ(log, std::vector<std::string>{"before"});
}

TEST_F(LookupFixture, EmptyListShowsTheEmptyErrorAndOpensNoDialog) {
    rows.clear();
    // With the host set to accept, a dialog opened by mistake would lead to an "after" entry in
    // the log.
    services.pick = true;
    click(*button);
    EXPECT_EQ(log, std::vector<std::string>{"before"});
    EXPECT_EQ(services.errors, std::vector<std::string>{"Não há filial cadastrada."});
}

TEST_F(LookupFixture, ClearingTheFlagStopsThePick) {
    // Replaces the fixture's handler, so nothing is logged and the data set stays unfilled. The
    // absence of an error shows that the flag is honoured before the empty list is reported.
    button->onBeforePesq = [](LookupButton&, bool& proceed) { proceed = false; };
    click(*button);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(services.errors.empty());
}

}  // namespace
}  // namespace pedweb::ui
