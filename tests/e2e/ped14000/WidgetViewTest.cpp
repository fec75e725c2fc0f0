// What the driver tells of the widgets on the desktop front end: inspect
// carries the widget's own text, visibility and place there (and nothing
// of the kind headless), so that a script sees a widget that disagrees with
// its control; and the widgets refuse what a person could not reach.
#include <memory>

#include "ScreenSession.h"

using namespace pedweb::e2e;

namespace {

class WidgetViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    WidgetViewTest() : s(*server) {}

    // The controls of the screen as the driver's tree gives them.
    json tree() { return s.driver.ok({{"op", "tree"}, {"screen", "frmPedWebService"}})["controls"]; }

    static std::unique_ptr<TestServer> server;
    ScreenSession s;
};

std::unique_ptr<TestServer> WidgetViewTest::server;

TEST_F(WidgetViewTest, InspectAddsTheWidgetOnlyOnTheDesktop) {
    json edit = s.driver.inspect("dbeDSWEBSERVICE");
    if (!onQt()) {
        EXPECT_FALSE(edit.contains("widget")) << edit.dump();
        return;
    }
    ASSERT_TRUE(edit.contains("widget")) << edit.dump();
    json w = edit["widget"];
    EXPECT_EQ(w["text"], edit["text"]);
    EXPECT_FALSE(w["visible"].get<bool>());  // on the form page, behind the list
    ASSERT_EQ(w["geometry"].size(), 4u);
    s.select("pgcPadrao", "tshFormulario");
    w = s.driver.inspect("dbeDSWEBSERVICE")["widget"];
    EXPECT_TRUE(w["visible"].get<bool>());
    EXPECT_GT(w["geometry"][2].get<int>(), 0);
    EXPECT_GT(w["geometry"][3].get<int>(), 0);
}

TEST_F(WidgetViewTest, TypedTextIsWhatTheEditShows) {
    s.select("pgcPadrao", "tshFormulario");
    s.click("sbtAlterar");
    s.clear("dbeDSWEBSERVICE");
    s.type("dbeDSWEBSERVICE", "Loja Nova ação");
    json edit = s.driver.inspect("dbeDSWEBSERVICE");
    EXPECT_EQ(edit["text"], "Loja Nova ação");
    if (onQt()) {
        EXPECT_EQ(edit["widget"]["text"], "Loja Nova ação");
    }
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Every control a person can use on the form page shows its text in its
// widget, whole and uncut.
TEST_F(WidgetViewTest, UsableControlsShowTheirTextOnTheFormPage) {
    if (!onQt()) GTEST_SKIP() << "no widgets headless";
    s.select("pgcPadrao", "tshFormulario");
    for (const json& c : tree()) {
        if (!c.value("usable", false) || !c.contains("widget") || !c.contains("text")) continue;
        if (c["kind"] == "pagecontrol" || c["kind"] == "dbgrid") continue;
        EXPECT_TRUE(c["widget"]["visible"].get<bool>()) << c["name"];
        EXPECT_EQ(c["widget"]["text"], c["text"]) << c["name"];
    }
}

TEST_F(WidgetViewTest, AControlOnAPageNotShownIsRefused) {
    json r = s.driver.request({{"op", "type"}, {"control", "dbeDSWEBSERVICE"}, {"text", "x"}});
    EXPECT_FALSE(r["ok"].get<bool>()) << r.dump();
    EXPECT_NE(r.value("error", "").find("tshFormulario"), std::string::npos) << r.dump();
}

}  // namespace
