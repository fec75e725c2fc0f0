// What a person expects of the desktop around the screens: grid columns
// that show their headings and values whole, with the last one taking the
// rest; widths dragged and windows placed kept when the screen opens again;
// a title without repeats, pedweb's own icon, and an About box naming the
// version and what is in use.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "DesktopPerson.h"
#include "data/ClientDataSet.h"
#include "pedweb/Version.h"

namespace pedweb::desktop {
namespace {

class DesktopHabitsTest : public ::testing::Test {
  protected:
    ~DesktopHabitsTest() override {
        EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
            << person.dialogs.unexpected().join('\n').toStdString();
    }
    QMdiSubWindow& screenWindow() { return *person.window().mdiArea().subWindowList().front(); }
    void closeAndReopen() {
        screenWindow().close();
        DesktopPerson::settle();
        ASSERT_TRUE(person.window().mdiArea().subWindowList().isEmpty());
        person.openParameterScreen();
    }

    DesktopPerson person;
};

// Each grid reached through its tabs: its headings and the values of its
// first rows are shown whole (free text too, up to a sensible width).
struct GridCase {
    const char* grid;
    std::vector<std::pair<const char*, int>> tabs;
};

class DesktopGridWidthTest : public DesktopHabitsTest,
                             public ::testing::WithParamInterface<GridCase> {};

TEST_P(DesktopGridWidthTest, ColumnsShowHeadingAndValuesWholeAndTheLastTakesTheRest) {
    person.openParameterScreen();
    for (auto [pages, index] : GetParam().tabs) person.clickTab(pages, index);
    auto& grid = person.widget<QTableView>(GetParam().grid);
    QHeaderView& header = *grid.horizontalHeader();
    QAbstractItemModel& model = *grid.model();
    ASSERT_GT(model.rowCount(), 0);
    int total = 0;
    for (int c = 0; c < model.columnCount(); ++c) {
        SCOPED_TRACE(model.headerData(c, Qt::Horizontal).toString().toStdString());
        const QString heading = model.headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(grid.columnWidth(c), header.fontMetrics().horizontalAdvance(heading));
        for (int r = 0; r < std::min(model.rowCount(), 20); ++r) {
            const QString value = model.index(r, c).data().toString();
            if (value.size() > 45) continue;  // long free text may scroll
            EXPECT_GE(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(value))
                << value.toStdString();
        }
        total += grid.columnWidth(c);
    }
    EXPECT_GE(total, grid.viewport()->width());  // no empty space after the last column
}

INSTANTIATE_TEST_SUITE_P(
    Grids, DesktopGridWidthTest,
    ::testing::Values(GridCase{"dbgPadrao", {}},
                      GridCase{"dbgCliente", {{"pgcPadrao", 2}}},
                      GridCase{"dbgProduto", {{"pgcPadrao", 2}, {"pgcDados", 1}}},
                      GridCase{"dbgMod", {{"pgcPadrao", 2}, {"pgcDados", 2}}},
                      GridCase{"dbgPed", {{"pgcPadrao", 2}, {"pgcDados", 3}}}),
    [](const auto& info) { return std::string(info.param.grid); });

TEST_F(DesktopHabitsTest, PageDownAndPageUpMoveAPageOfRowsInAGrid) {
    person.openParameterScreen();
    person.clickTab("pgcPadrao", 2);  // Dados: the clients of the web service
    auto& grid = person.widget<QTableView>("dbgCliente");
    ASSERT_GE(grid.model()->rowCount(), 30);
    person.clickCell("dbgCliente", 0, "NMRAZSOCCLIE");
    person.key(Qt::Key_PageDown);
    const int page = grid.currentIndex().row();
    EXPECT_GT(page, 3);
    EXPECT_EQ(person.dataSet("cdsCliePedWeb").recNo(), page);
    person.key(Qt::Key_PageDown);
    EXPECT_EQ(grid.currentIndex().row(), std::min(2 * page, grid.model()->rowCount() - 1));
    person.key(Qt::Key_PageUp);
    person.key(Qt::Key_PageUp);
    person.key(Qt::Key_PageUp);  // stops at the first row
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(person.dataSet("cdsCliePedWeb").recNo(), 0);
}

TEST_F(DesktopHabitsTest, ADraggedWidthAndTheScreenWindowAreKeptWhenItOpensAgain) {
    person.openParameterScreen();
    person.widget<QTableView>("dbgPadrao").horizontalHeader()->resizeSection(0, 173);
    screenWindow().setGeometry(40, 30, 900, 560);
    const QRect placed = screenWindow().geometry();
    closeAndReopen();
    // Live again: its records read, its commands usable.
    EXPECT_GT(person.widget<QTableView>("dbgPadrao").model()->rowCount(), 0);
    EXPECT_TRUE(person.widget<QWidget>("sbtIncluir").isEnabled());
    EXPECT_EQ(person.widget<QTableView>("dbgPadrao").columnWidth(0), 173);
    EXPECT_EQ(screenWindow().geometry(), placed);
}

// The screen's window opens in sight and as it was left: maximized when it
// was closed so, moved inside the main window when it was left where a
// larger one had room; a main window smaller than it scrolls to the rest.
TEST_F(DesktopHabitsTest, TheScreenWindowOpensInSightAndAsItWasLeft) {
    person.openParameterScreen();
    screenWindow().showMaximized();
    closeAndReopen();
    EXPECT_TRUE(screenWindow().isMaximized());

    screenWindow().showNormal();
    DesktopPerson::settle();
    const QRect area = person.window().mdiArea().viewport()->rect();
    screenWindow().setGeometry(area.width() - 100, area.height() - 80, 600, 400);
    closeAndReopen();
    EXPECT_FALSE(screenWindow().isMaximized());
    EXPECT_EQ(screenWindow().size(), QSize(600, 400));
    EXPECT_TRUE(area.contains(screenWindow().geometry()))
        << screenWindow().geometry().x() << "," << screenWindow().geometry().y();

    const QSize whole = person.window().size();
    screenWindow().setGeometry(0, 0, 900, 560);
    person.window().resize(500, 400);
    DesktopPerson::settle();
    EXPECT_TRUE(person.window().mdiArea().horizontalScrollBar()->isVisible());
    EXPECT_TRUE(person.window().mdiArea().verticalScrollBar()->isVisible());
    person.window().resize(whole);
}

TEST(DesktopWindowPlace, KeptRectangleIsMovedInsideTheArea) {
    const QRect area(0, 0, 1000, 600);
    struct Case {
        QRect kept, placed;
    };
    for (const Case& c : {Case{{40, 30, 600, 400}, {40, 30, 600, 400}},     // already inside
                          Case{{700, 500, 600, 400}, {400, 200, 600, 400}},  // past the right and bottom
                          Case{{-50, -20, 600, 400}, {0, 0, 600, 400}},      // above and to the left
                          Case{{300, 100, 1200, 700}, {0, 0, 1200, 700}}})   // larger: from the top left
        EXPECT_EQ(qtui::MainWindow::keptInside(c.kept, area), c.placed)
            << c.kept.x() << "," << c.kept.y();
}

TEST_F(DesktopHabitsTest, TitleIconAndAboutBox) {
    EXPECT_EQ(person.window().windowTitle(), "Pedidos Web");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    person.openParameterScreen();
    EXPECT_EQ(screenWindow().windowIcon().pixmap(16).toImage(),
              QApplication::windowIcon().pixmap(16).toImage());

    QString about;
    person.dialogs.expect([&](QWidget& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        about = box->text();
        box->accept();
    });
    auto* action = person.window().findChild<QAction*>("mnuSobre");
    ASSERT_NE(action, nullptr);
    action->trigger();
    DesktopPerson::settle();
    EXPECT_TRUE(about.contains(QString("Versão ") + kVersion.data())) << about.toStdString();
    EXPECT_TRUE(about.contains("Compilação")) << about.toStdString();
    EXPECT_TRUE(about.contains("Servidor de aplicação")) << about.toStdString();
    EXPECT_TRUE(about.contains("Banco do sistema")) << about.toStdString();
}

}  // namespace
}  // namespace pedweb::desktop
