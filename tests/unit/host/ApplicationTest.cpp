// The host application's screens: creation, activation, closing, release.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "data/ClientDataSet.h"
#include "data/Errors.h"
#include "host/Application.h"
#include "host/BaseScreens.h"
#include "host/MultiDialectQuery.h"
#include "host/Services.h"

using namespace pedweb;

namespace {

class SampleScreen : public host::TBaseGridScreen {
public:
    explicit SampleScreen(std::string name, bool failCreate = false)
        : TBaseGridScreen(std::move(name), "TSample", "TST00001", "Amostra"), failCreate_(failCreate) {}
    void FormCreate(ui::Control& sender) override {
        TBaseGridScreen::FormCreate(sender);
        if (failCreate_) throw UserError("Falha ao conectar.");
    }
    void FormActivate(ui::Control&) override { ++activations; }
    int activations = 0;

private:
    bool failCreate_;
};

class ApplicationTest : public ::testing::Test {
protected:
    test::FakeFrontEnd frontEnd;
    host::Application app{frontEnd};
};

TEST_F(ApplicationTest, ShowingActivatesAndClosingActivatesTheNextScreen) {
    auto& a = app.createScreen<SampleScreen>("frmA");
    auto& b = app.createScreen<SampleScreen>("frmB");
    app.showScreen(a);
    app.showScreen(b);
    EXPECT_EQ(app.activeScreen(), &b);
    EXPECT_EQ(a.activations, 1);
    app.closeScreen(b);
    EXPECT_EQ(app.activeScreen(), &a);
    EXPECT_EQ(a.activations, 2);
    app.processReleases();  // the base close step releases the screen
    EXPECT_EQ(app.screens().size(), 1u);
}

TEST_F(ApplicationTest, FailedCreationLeavesNoScreen) {
    EXPECT_THROW(app.createScreen<SampleScreen>("frmA", true), UserError);
    EXPECT_TRUE(app.screens().empty());
}

TEST_F(ApplicationTest, HandlerErrorsGoToTheOneErrorDisplay) {
    auto& a = app.createScreen<SampleScreen>("frmA");
    app.showScreen(a);
    bool completed = a.dispatch([] { throw UserError("Filial não cadastrada."); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(frontEnd.events.back(), "error:Filial não cadastrada.");
}

// The base commands act on the main list, from the toolbar and from the
// menu alike; the deletion and the cancel ask first.
TEST_F(ApplicationTest, BaseScreenCommandsAndMenuEntriesWorkTheMainList) {
    auto& a = app.createScreen<SampleScreen>("frmA");
    data::ClientDataSet list("cdsLista");
    list.addField({.name = "CDFILIAL", .type = data::FieldType::Text, .size = 4});
    list.createDataSet();
    a.dtsPadrao.setDataSet(&list);

    a.sbtIncluir.click();
    EXPECT_EQ(list.state(), data::DataSetState::Insert);
    list.fieldByName("CDFILIAL").setAsString("0001");
    a.mnuConfirmar.click();
    EXPECT_EQ(list.state(), data::DataSetState::Browse);
    EXPECT_EQ(list.recordCount(), 1);

    a.mnuAlterar.click();
    EXPECT_EQ(list.state(), data::DataSetState::Edit);
    list.fieldByName("CDFILIAL").setAsString("0002");
    frontEnd.answers = {host::DialogButton::Yes};
    a.sbtCancelar.click();
    EXPECT_EQ(list.state(), data::DataSetState::Browse);
    EXPECT_EQ(list.fieldByName("CDFILIAL").asString(), "0001");

    frontEnd.answers = {host::DialogButton::No};
    a.mnuExcluir.click();
    EXPECT_EQ(list.recordCount(), 1);
    frontEnd.answers = {host::DialogButton::Yes};
    a.sbtExcluir.click();
    EXPECT_EQ(list.recordCount(), 0);

    EXPECT_EQ(a.lblCodTela.caption(), "TST00001");
    EXPECT_FALSE(a.sbtImprimir.onClick);  // the screen binds its own print command
    a.dtsPadrao.setDataSet(nullptr);
}

// A screen handed services of its own runs its handlers on them, the
// framework's free functions included, whatever application is running.
TEST_F(ApplicationTest, HandlersReachTheServicesTheirScreenWasHanded) {
    test::FakeHost own;
    SampleScreen screen("frmOwn");
    screen.setServices(&own);
    host::TMultiDialectQuery query("qryFili");
    screen.dispatch([&] {
        host::BusyScope busy(6);
        host::ShowInformation("Registro gravado.");
        query.Open();  // no host database among these services
    });
    screen.dispatch([&] { screen.sbtFechar.click(); });
    EXPECT_EQ(own.front.events,
              (std::vector<std::string>{
                  "busy:6", "info:Registro gravado.", "busy:off",
                  "error:O banco de dados do sistema não está configurado (consulta qryFili)."}));
    EXPECT_EQ(own.closed, std::vector<std::string>{"frmOwn"});
    EXPECT_TRUE(frontEnd.events.empty());
    EXPECT_TRUE(app.screens().empty());
}

}  // namespace
