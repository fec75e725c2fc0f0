// The property snapshot the driver serialises, and the notifications a
// renderer subscribes to.
#include <gtest/gtest.h>

#include "TestScreen.h"
#include "ui/Actions.h"
#include "ui/Edits.h"
#include "ui/Observer.h"
#include "ui/PageControl.h"

namespace pedweb::ui {
namespace {

TEST(Inspect, DataBoundEditReportsItsBindingAndShownText) {
    data::ClientDataSet ds("cdsPedidoWeb");
    testing::fillDataSet(ds, {{"NRSEQWEBSERVICE", 4}}, {{"7"}});
    ds.fieldByName("NRSEQWEBSERVICE").setEditMask("9999;1;_");
    data::DataSource source("dtsPadrao", &ds);
    Form form("frm");
    auto& edit = form.add<DBEdit>("dbeNR");
    edit.setDataSource(&source);
    edit.setDataField("NRSEQWEBSERVICE");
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
    EXPECT_EQ(p.find("page")->as<std::string>(), "tshA");
    const auto& list = p.find("pages")->as<PropValue::List>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].find("caption")->as<std::string>(), "A");
    EXPECT_EQ(list[1].find("enabled")->as<bool>(), false);
}

class Recorder : public ControlObserver {
  public:
    void propertyChanged(Control& c, std::string_view property) override {
        seen.push_back(c.name() + "." + std::string(property));
    }
    void focusChanged(Form&, Control*, Control* now) override {
        seen.push_back("focus " + (now ? now->name() : std::string("-")));
    }
    std::vector<std::string> seen;
};

TEST(Observer, HearsPropertyChangesAndFocusMoves) {
    Form form("frm");
    Recorder recorder;
    form.addObserver(&recorder);
    auto& edit = form.add<Edit>("edt");
    edit.setEnabled(false);
    edit.setEnabled(false);  // no change, no notice
    edit.setEnabled(true);
    focus(edit);
    typeText(edit, "a");
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"edt.enabled", "edt.enabled", "focus edt", "edt.text"}));
}

}  // namespace
}  // namespace pedweb::ui
