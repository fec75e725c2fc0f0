// The Qt renderer in process: what a person does on the widgets reaches the
// control model as the driver's actions do, and the widgets show the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "adapters/qt/FormView.h"
#include "adapters/qt/InputGate.h"
#include "adapters/qt/QtFrontEnd.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "host/Application.h"
#include "ui/Buttons.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"
#include "ui/Edits.h"
#include "ui/Form.h"
#include "ui/PageControl.h"

namespace pedweb::qtui {
namespace {

class RendererTest : public ::testing::Test {
  protected:
    RendererTest() : app_(frontEnd_), gate_(app_), form_(app_.createScreen<ui::Form>("frmTeste")) {
        form_.setBounds(0, 0, 600, 400);
    }
    // Shows the form once its controls are declared.
    FormView& show() {
        view_ = std::make_unique<FormView>(form_, gate_);
        view_->resize(600, 400);
        view_->show();
        app_.activateScreen(form_);
        QApplication::processEvents();
        return *view_;
    }
    template <class W>
    W& widget(const ui::Control& c) {
        auto* w = dynamic_cast<W*>(view_->widgetOf(c));
        if (!w) throw std::runtime_error("no widget for " + c.name());
        return *w;
    }

    QtFrontEnd frontEnd_;
    host::Application app_;
    InputGate gate_;
    ui::Form& form_;
    std::unique_ptr<FormView> view_;
};

TEST_F(RendererTest, KeysTypedInALineEditGoThroughTheKeyPressHandler) {
    auto& edit = form_.add<ui::Edit>("edtNome");
    edit.setBounds(8, 8, 200, 21);
    int changes = 0;
    edit.onChange = [&](ui::Control&) { ++changes; };
    edit.onKeyPress = [](ui::Control&, char32_t& key) {
        if (key == U'x') key = 0;  // the screen refuses this letter
    };
    show();
    auto& line = widget<QLineEdit>(edit);
    QTest::keyClicks(&line, "axb");
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_EQ(line.text(), "ab");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(form_.focusedControl(), &edit);
}

TEST_F(RendererTest, PasswordEditNeverHoldsTheSecret) {
    auto& edit = form_.add<ui::Edit>("edtSenha");
    edit.setBounds(8, 8, 200, 21);
    edit.setPassword(true);
    show();
    edit.setText("segredo");
    auto& line = widget<QLineEdit>(edit);
    EXPECT_EQ(line.text().toStdString(), edit.displayText());
    EXPECT_EQ(line.text().indexOf("segredo"), -1);
    EXPECT_EQ(line.echoMode(), QLineEdit::Password);
}

// A toolbar glyph that can be used shows in colour: only a button that
// cannot be used looks grey (a grey theme icon is drawn as the coloured
// sign instead, or an enabled Atualizar looked like the disabled ones).
TEST_F(RendererTest, UsableToolbarGlyphsShowInColour) {
    const std::vector<std::string> glyphs{"incluir", "alterar", "excluir", "procurar", "atualizar",
                                          "confirmar", "cancelar", "imprimir", "ajuda", "fechar",
                                          "cadauto"};
    std::vector<ui::ToolbarButton*> buttons;
    int left = 8;
    for (const std::string& glyph : glyphs) {
        auto& b = form_.add<ui::ToolbarButton>("sbt" + glyph);
        b.setBounds(left, 8, 25, 25);
        b.setGlyph(glyph);
        left += 30;
        buttons.push_back(&b);
    }
    auto& nav = form_.add<ui::Navigator>("dbnPadrao");
    nav.setBounds(8, 40, 120, 25);
    show();
    auto saturation = [](const QIcon& icon) {
        const QImage image = icon.pixmap(20).toImage();
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128) most = std::max(most, c.hsvSaturation());
            }
        return most;
    };
    for (ui::ToolbarButton* b : buttons) {
        SCOPED_TRACE(b->glyph());
        EXPECT_GT(saturation(widget<QToolButton>(*b).icon()), 60);
    }
    const auto arrows = view_->findChildren<QToolButton*>(QRegularExpression("^dbnPadrao_"));
    ASSERT_EQ(arrows.size(), 4);
    for (QToolButton* arrow : arrows) {
        SCOPED_TRACE(arrow->objectName().toStdString());
        EXPECT_GT(saturation(arrow->icon()), 60);
    }
}

TEST_F(RendererTest, ToolbarButtonRunsWithoutLeavingTheFocusedEdit) {
    auto& edit = form_.add<ui::Edit>("edtCodigo");
    edit.setBounds(8, 40, 100, 21);
    auto& button = form_.add<ui::ToolbarButton>("sbtConfirmar");
    button.setBounds(8, 8, 25, 25);
    int exits = 0, clicks = 0;
    edit.onExit = [&](ui::Control&) { ++exits; };
    button.onClick = [&](ui::Control&) { ++clicks; };
    show();
    form_.setFocus(edit);
    QTest::mouseClick(&widget<QToolButton>(button), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(form_.focusedControl(), &edit);
}

TEST_F(RendererTest, TabClickIsTheModelsPageSelection) {
    auto& pages = form_.add<ui::PageControl>("pgcPaginas");
    pages.setAlign(ui::Align::Client);
    auto& first = pages.add<ui::Page>("tshPrimeira");
    first.setCaption("Primeira");
    auto& locked = pages.add<ui::Page>("tshBloqueada");
    locked.setCaption("Bloqueada");
    locked.setEnabled(false);
    auto& open = pages.add<ui::Page>("tshAberta");
    open.setCaption("Aberta");
    int changes = 0;
    pages.onChange = [&](ui::Control&) { ++changes; };
    show();
    auto& tabs = widget<QTabWidget>(pages);
    auto clickTab = [&](int i) {
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(i).center());
        QApplication::processEvents();
    };

    clickTab(1);  // disabled: refused, nothing raised
    EXPECT_EQ(pages.activePage(), &first);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(changes, 0);

    clickTab(2);
    EXPECT_EQ(pages.activePage(), &open);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_EQ(changes, 1);

    pages.setActivePage(first);  // from code: shown, no event
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(RendererTest, GridShowsEveryRowAndACellClickMovesTheDataSet) {
    data::ClientDataSet ds("cdsItens");
    ds.addField({.name = "CODIGO", .size = 6, .label = "Código"});
    ds.createDataSet();
    constexpr int kRows = 100000;
    for (int i = 0; i < kRows; ++i) {
        ds.append();
        ds.fieldByName("CODIGO").setAsString(std::to_string(i));
        ds.post();
    }
    ds.first();
    data::DataSource source("dtsItens", &ds);
    auto& grid = form_.add<ui::DBGrid>("dbgItens");
    grid.setAlign(ui::Align::Client);
    grid.setDataSource(&source);
    grid.addColumn("CODIGO", 80);
    show();
    auto& table = widget<QTableView>(grid);
    QAbstractItemModel& model = *table.model();
    ASSERT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model.index(kRows - 1, 0).data().toString(), QString::number(kRows - 1));

    QRect third = table.visualRect(model.index(2, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, third.center());
    QApplication::processEvents();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(form_.focusedControl(), &grid);
    EXPECT_EQ(table.currentIndex().row(), 2);
    view_.reset();  // the grid goes before the data set it shows
    form_.destroyControls();
}

}  // namespace
}  // namespace pedweb::qtui

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
