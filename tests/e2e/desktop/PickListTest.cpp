// The pick list as a person uses it: the marks are the first column, in
// sight, as check boxes; Space in the list marks the highlighted row, in
// the filter it is typed; "Marcar todos" marks only the rows the filter
// shows; the count of marked rows is always shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "adapters/qt/QtFrontEnd.h"
#include "data/ClientDataSet.h"

namespace pedweb::qtui {
namespace {

class PickListTest : public ::testing::Test {
  protected:
    PickListTest() {
        ds_.addField({.name = "CDCLIENTE", .size = 6, .label = "Código"});
        ds_.addField({.name = "NMRAZSOCCLIE", .size = 60, .label = "Razão social do cliente"});
        ds_.addField({.name = "IDMARCADO", .size = 1, .label = "IDMARCADO"});
        ds_.createDataSet();
        const char* names[] = {"Padaria Central", "Mercado Bom Preço", "Padaria Estrela",
                               "Açougue Silva", "Farmácia Vida", "Confeitaria e Padaria Sol"};
        int code = 1;
        for (const char* name : names) {
            ds_.append();
            ds_.fieldByName("CDCLIENTE").setAsString(std::to_string(code++));
            ds_.fieldByName("NMRAZSOCCLIE").setAsString(name);
            ds_.fieldByName("IDMARCADO").setAsString("N");
            ds_.post();
        }
        ds_.first();
    }
    // Runs the pick list; inside runs with the dialog open.
    std::optional<std::vector<std::string>> pick(std::function<void(QDialog&)> inside) {
        QTimer::singleShot(0, [inside] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inside(*dialog);
        });
        return frontEnd_.pickList({.title = "CLIENTE", .dataSet = &ds_, .keyField = "CDCLIENTE"});
    }
    static QString count(QDialog& d) { return d.findChild<QLabel*>("markedCount")->text(); }

    data::ClientDataSet ds_{"cdsCliente"};
    QtFrontEnd frontEnd_;
};

TEST_F(PickListTest, MarkAllMarksOnlyTheRowsTheFilterShows) {
    auto keys = pick([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Cliente");  // not the bare name the screen passed
        QTest::keyClicks(d.focusWidget(), "padar");
        auto* table = d.findChild<QTableView*>();
        EXPECT_EQ(table->model()->rowCount(), 3);
        QTest::mouseClick(d.findChild<QPushButton*>("markShown"), Qt::LeftButton);
        EXPECT_EQ(count(d), "3 linhas marcadas de 6 (3 mostradas)");
        d.findChild<QLineEdit*>()->clear();
        EXPECT_EQ(table->model()->rowCount(), 6);
        EXPECT_EQ(count(d), "3 linhas marcadas de 6 (6 mostradas)");
        d.accept();
    });
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, (std::vector<std::string>{"1", "3", "6"}));
}

// Space in the filter is typed (a filter can have two words); marking by
// keyboard is the list's: Tab to it, then Space.
TEST_F(PickListTest, MarksAreTheFirstColumnInSightAndSpaceMarksInTheListOnly) {
    auto keys = pick([](QDialog& d) {
        auto* table = d.findChild<QTableView*>();
        QAbstractItemModel& model = *table->model();
        EXPECT_EQ(model.columnCount(), 3);  // the mark, code and name: no raw mark field
        EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_TRUE(model.index(0, 0).data(Qt::DisplayRole).isNull());
        EXPECT_EQ(table->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(table->columnViewportPosition(0), 0);

        QWidget* filter = d.focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(filter));
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Space);
        EXPECT_EQ(qobject_cast<QLineEdit*>(filter)->text(), " ");
        EXPECT_TRUE(count(d).startsWith("0 linhas marcadas de 6")) << count(d).toStdString();
        QTest::keyClick(filter, Qt::Key_Backspace);
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Space);
        EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(count(d), "1 linha marcada de 6 (6 mostradas)");
        QTest::keyClick(table, Qt::Key_Return);
    });
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace pedweb::qtui
