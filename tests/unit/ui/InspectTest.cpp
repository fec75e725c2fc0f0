// The property snapshot the driver serialises, and the notifications a
// renderer subscribes to.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/DBGrid.h"
#include "ui/Edits.h"
#include "ui/Observer.h"
#include "ui/PageControl.h"

namespace pedweb::ui {
namespace {

TEST(Inspect, DataBoundEditReportsItsBindingAndShownText) {
    data::ClientDataSet ds("cdsPedidoWeb");
    testing::fillDataSet(ds, {{"NRSEQWEBSERVICE", 4}}, {{"7"}});
    // The mask belongs to the field, yet the edit reports it as its own, and the reported text is
    // the one shown through it: the stored "7" appears as "7___".
    ds.fieldByName("NRSEQWEBSERVICE").setEditMask("9999;1;_");
    data::DataSource source("dtsPadrao", &ds);
    Form form("frm");
    auto& edit = form.add<DBEdit>("dbeNR");
    edit.setDataSource(&source);
    edit.setDataField("NRSEQWEBSERVICE");
    // The snapshot gives this color by its name, "info", and not as a number.
    edit.setColor(colors::Info);

    PropValue p = inspect(edit);
    EXPECT_EQ(p.find("kind")->as<std::string>(), "dbedit");
    EXPECT_EQ(p.find("text")->as<std::string>(), "7___");
    EXPECT_EQ(p.find("datasource")->as<std::string>(), "dtsPadrao");
    EXPECT_EQ(p.find("field")->as<std::string>(), "NRSEQWEBSERVICE");
    EXPECT_EQ(p.find("mask")->as<std::string>(), "9999;1;_");
    EXPECT_EQ(p.find("color")->as<std::string>(), "info");
    EXPECT_EQ(p.find("usable")->as<bool>(), true);
}

TEST(Inspect, PageControlListsItsPages) {
    Form form("frm");
    auto& pages = form.add<PageControl>("pgc");
    pages.add<Page>("tshA").setCaption("A");
    pages.add<Page>("tshB").setEnabled(false);
    PropValue p = inspect(pages);
    // No page was selected, so the first one added is the active page. The list below keeps the
    // order in which the pages were added.
    EXPECT_EQ(p.find("page")->as<std::string>(), "tshA");
    const auto& list = p.find("pages")->as<PropValue::List>();
    // Stops the test when the count is wrong, since the lines below index into the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].find("caption")->as<std::string>(), "A");
    EXPECT_EQ(list[1].find("enabled")->as<bool>(), false);
}

// Property changes and focus moves go into one list, so their relative order can be compared too.
// A focus that goes nowhere arrives as a null control and is written as "-".
class Recorder : public ControlObserver {
  public:
    void propertyChanged(Control& c, Property property) override {
        seen.push_back(c.name() + "." + std::string(propertyName(property)));
    }
    void focusChanged(Form&, Control*, Control* now) override {
        seen.push_back("focus " + (now ? now->name() : std::string("-")));
    }
    std::vector<std::string> seen;
};

TEST(Observer, HearsPropertyChangesAndFocusMoves) {
    Form form("frm");
    Recorder recorder;
    // The observer is attached before the edit exists, so it must also hear controls added later.
    // Adding the edit leaves no entry of its own in the expected list.
    form.addObserver(&recorder);
    auto& edit = form.add<Edit>("edt");
    edit.setEnabled(false);
    // Setting the same value again must stay silent, or a renderer would redraw for nothing. Only
    // the first and third calls give the two "edt.enabled" entries.
    edit.setEnabled(false);  // no change, no notice
    edit.setEnabled(true);
    focus(edit);
    // The edit already has the focus, so typing one letter gives just one text notice and no
    // second focus entry.
    typeText(edit, "a");
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"edt.enabled", "edt.enabled", "focus edt", "edt.text"}));
}

}  // namespace
}  // namespace pedweb::ui

namespace pedweb::ui {
namespace {

// Each grid option is reported as the property it governs, so that a
// renderer redraws the titles for the titles and the cells for editing.
TEST(Observer, HearsEachGridOptionAsThePropertyItGoverns) {
    // Several options may share one property: both line options are heard as "grd.lines", and the
    // last three as "grd.behaviour".
    const std::vector<std::pair<GridOption, std::string>> cases = {
        {GridOption::Editing, "grd.editing"},
        {GridOption::Titles, "grd.titles"},
        {GridOption::ColumnResize, "grd.resize"},
        {GridOption::ColLines, "grd.lines"},
        {GridOption::RowLines, "grd.lines"},
        {GridOption::Indicator, "grd.indicator"},
        {GridOption::AlwaysShowSelection, "grd.selection"},
        {GridOption::Tabs, "grd.behaviour"},
        {GridOption::ConfirmDelete, "grd.behaviour"},
        {GridOption::CancelOnExit, "grd.behaviour"},
    };
    for (const auto& [option, heard] : cases) {
        // Each option gets a new form and grid, so an earlier toggle cannot affect the next case.
        Form form("frm");
        auto& grid = form.add<DBGrid>("grd");
        Recorder recorder;
        form.addObserver(&recorder);
        // Flips the current value, whatever the default is, because setting an option to the value
        // it already has might send no notice. The recorder must then hold exactly one entry.
        grid.setOption(option, !grid.hasOption(option));
        EXPECT_EQ(recorder.seen, std::vector<std::string>{heard}) << heard;
    }
}

}  // namespace
}  // namespace pedweb::ui
