// The binding table: what it records for each kind of component, that a
// bound slot runs the screen's handler with the event's arguments, and that
// an event bound twice is refused.
#include <gtest/gtest.h>

#include "host/EventBinding.h"

using namespace pedweb;

namespace {

constexpr protocol::Column kLayout[] = {protocol::text("NRINSJURCLIE", 20)};

struct Screen : ui::Form {
    Screen() : ui::Form("frmTeste") {}
    ~Screen() override { destroyControls(); }

    void created(ui::Control&) { calls.push_back("created"); }
    void clicked(ui::Control& sender) { calls.push_back("clicked " + sender.name()); }
    void colExit(ui::Control&) { calls.push_back("colExit"); }
    void posted(data::ClientDataSet& ds) { calls.push_back("posted " + ds.name()); }
    void numberText(data::Field& field, std::string& text, bool) { text = "<" + field.name() + ">"; }

    ui::ToolbarButton& sbtIncluir = add<ui::ToolbarButton>("sbtIncluir");
    ui::DBGrid& dbgCliente = add<ui::DBGrid>("dbgCliente");
    data::ClientDataSet cdsCliente{"cdsCliente", kLayout};
    data::Field& cdsClienteNRINSJURCLIE = cdsCliente.fieldByName("NRINSJURCLIE");
    std::vector<std::string> calls;
};

TEST(EventBinding, RecordsEachEventByItsComponentAndRunsTheHandler) {
    Screen screen;
    host::EventBinder<Screen> bind(screen);
    bind.on(screen, &ui::Form::onCreate, &Screen::created)
        .on(screen.sbtIncluir, &ui::ToolbarButton::onClick, &Screen::clicked)
        .on(screen.dbgCliente, &ui::DBGrid::onColExit, &Screen::colExit)
        .on(screen.cdsCliente, &data::ClientDataSet::afterPost, &Screen::posted)
        .on(screen.cdsClienteNRINSJURCLIE, &data::Field::onGetText, &Screen::numberText);
    EXPECT_EQ(bind.bound(),
              (std::set<std::string>{"frmTeste.OnCreate", "sbtIncluir.OnClick", "dbgCliente.OnColExit",
                                     "cdsCliente.AfterPost", "cdsClienteNRINSJURCLIE.OnGetText"}));
    screen.onCreate(screen);
    screen.sbtIncluir.click();
    screen.dbgCliente.onColExit(screen.dbgCliente);
    screen.cdsCliente.afterPost(screen.cdsCliente);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"created", "clicked sbtIncluir", "colExit",
                                                      "posted cdsCliente"}));
    screen.cdsCliente.createDataSet();
    EXPECT_EQ(screen.cdsClienteNRINSJURCLIE.displayText(), "<NRINSJURCLIE>");
}

TEST(EventBinding, AnEventBoundTwiceIsRefused) {
    Screen screen;
    host::EventBinder<Screen> bind(screen);
    bind.on(screen.sbtIncluir, &ui::ToolbarButton::onClick, &Screen::clicked);
    // Another event of the same control is another row.
    bind.on(screen.sbtIncluir, &ui::Control::onExit, &Screen::colExit);
    EXPECT_THROW(bind.on(screen.sbtIncluir, &ui::ToolbarButton::onClick, &Screen::clicked),
                 host::BindingError);
}

}  // namespace
