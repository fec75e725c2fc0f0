// The one event dispatcher: errors of handlers go to the error display,
// SilentAbort ends quietly, a failed post leaves the data set editing.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/Choices.h"
#include "ui/Edits.h"

namespace pedweb::ui {
namespace {

// Each row pairs a callable that throws with the exact list of messages the recording services
// must hold afterwards. An empty list means the error is caught but nothing is displayed, which is
// what sets the silent abort apart from the rest.
struct ErrorCase {
    const char* name;
    std::function<void()> raise;
    std::vector<std::string> shown;
};

class DispatchErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DispatchErrors, GoToTheErrorDisplay) {
    testing::RecordingServices services;
    Form form("frmDispatch");
    form.setServices(&services);
    auto& button = form.add<ToolbarButton>("sbtGo");
    // The throw happens inside the click handler, so it has to pass through the event dispatcher
    // before it could reach the test body.
    button.onClick = [&](Control&) { GetParam().raise(); };
    EXPECT_NO_THROW(click(button));
    EXPECT_EQ(services.errors, GetParam().shown);
}

// The last argument turns the name of a row into the suffix of its test, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Handlers, DispatchErrors,
    ::testing::Values(
        ErrorCase{"user_error",
                  [] { throw UserError("Cliente não cadastrado."); },
                  {"Cliente não cadastrado."}},
        ErrorCase{
            "data_error", [] { throw DataError("Campo inexistente."); }, {"Campo inexistente."}},
        ErrorCase{"silent_abort", [] { throw SilentAbort(); }, {}},
        ErrorCase{"other_exception", [] { throw std::runtime_error("falhou"); }, {"falhou"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, AFailedPostLeavesTheDataSetEditing) {
    data::ClientDataSet ds("cds");
    testing::fillDataSet(ds, {{"NAME", 20}}, {{"Um"}});
    data::DataSource source("dts", &ds);
    testing::RecordingServices services;
    Form form("frmPost");
    form.setServices(&services);
    auto& edit = form.add<DBEdit>("dbeNAME");
    edit.setDataSource(&source);
    edit.setDataField("NAME");
    auto& confirm = form.add<ToolbarButton>("sbtConfirmar");
    confirm.onClick = [&](Control&) { ds.post(); };
    // The hook runs inside ds.post() and vetoes it by throwing. The exception leaves through the
    // button's click handler, so the dispatcher shows it and the record stays in edit.
    ds.beforePost = [](data::ClientDataSet& d) {
        if (d.fieldByName("NAME").asString().empty()) throw UserError("Nome deve ser informado.");
    };

    // Only the edit is emptied here, the field is not touched directly. For the hook to see an
    // empty name, the post must first write the pending text into the field.
    clearText(edit);
    click(confirm);
    EXPECT_EQ(services.errors, std::vector<std::string>{"Nome deve ser informado."});
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);

    // Typing goes on in the edit that the failed post left open, so the second click posts the
    // same record and ends in browse state.
    typeText(edit, "Dois");
    click(confirm);
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "Dois");
}

TEST(Dispatch, CheckBoxBoundToAFieldWritesItsValues) {
    data::ClientDataSet ds("cds");
    testing::fillDataSet(ds, {{"FLAG", 1}}, {{"N"}});
    data::DataSource source("dts", &ds);
    Form form("frmCheck");
    auto& check = form.add<DBCheckBox>("chbFlag");
    check.setDataSource(&source);
    check.setDataField("FLAG");
    int clicks = 0;
    check.onClick = [&](Control&) { ++clicks; };
    EXPECT_FALSE(check.checked());
    // One click turns the stored "N" into "S", and the bound box opens the edit by itself. No post
    // follows, so the value is read from the record still being edited.
    click(check);
    EXPECT_TRUE(check.checked());
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName("FLAG").asString(), "S");
    EXPECT_EQ(clicks, 1);
}

TEST(Dispatch, WithoutServicesTheErrorPropagates) {
    // No services are set, so there is no display to receive the message and the user error comes
    // out of dispatch. The silent abort is still absorbed, and the false result tells the caller
    // that the action did not finish.
    Form form("frmBare");
    EXPECT_THROW(form.dispatch([] { throw UserError("x"); }), UserError);
    EXPECT_FALSE(form.dispatch([] { throw SilentAbort(); }));
}

}  // namespace
}  // namespace pedweb::ui
