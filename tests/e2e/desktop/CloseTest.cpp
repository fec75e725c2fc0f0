// Closing with a record being included or changed: the screen asks its own
// cancel question first; No keeps it open with the change as typed, Sim
// drops the change and closes. Without a change nothing is asked.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "DesktopPerson.h"
#include "data/ClientDataSet.h"
#include "host/Application.h"
#include "ui/Form.h"

namespace pedweb::desktop {
namespace {

enum class CloseBy { WindowButton, Fechar, MainWindow };

struct Closing {
    const char* name;
    CloseBy by;
};

class DesktopCloseTest : public ::testing::TestWithParam<Closing> {
  protected:
    ~DesktopCloseTest() override {
        EXPECT_EQ(person.dialogs.pending(), 0u);
        EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
            << person.dialogs.unexpected().join('\n').toStdString();
    }

    void answer(const QString& caption, QString* text) {
        person.dialogs.expect([caption, text](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            *text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == caption) return QTest::mouseClick(b, Qt::LeftButton);
            ADD_FAILURE() << "no button " << caption.toStdString();
            box->reject();
        });
    }
    void closeScreen() {
        switch (GetParam().by) {
            case CloseBy::WindowButton:
                person.window().mdiArea().activeSubWindow()->close();
                break;
            case CloseBy::Fechar:
                QTest::mouseClick(&person.widget<QWidget>("sbtFechar"), Qt::LeftButton);
                break;
            case CloseBy::MainWindow:
                person.window().close();
                break;
        }
        DesktopPerson::settle();
    }
    bool screenOpen() { return person.window().mdiArea().subWindowList().size() == 1; }

    DesktopPerson person;
};

TEST_P(DesktopCloseTest, APendingChangeIsAskedAboutAndNaoKeepsItOpenAsTyped) {
    person.openParameterScreen();
    person.click("sbtIncluir");
    person.click("dbeDSWEBSERVICEURL");
    person.type("http://loja.com");

    QString question;
    answer("Não", &question);
    closeScreen();
    EXPECT_EQ(question, "Confirma o cancelamento das alterações?");
    ASSERT_TRUE(screenOpen());
    EXPECT_TRUE(person.window().isVisible());
    EXPECT_EQ(person.dataSet("cdsPedidoWeb").state(), data::DataSetState::Insert);
    EXPECT_EQ(person.widget<QLineEdit>("dbeDSWEBSERVICEURL").text(), "http://loja.com");
    person.type("/b");
    EXPECT_EQ(person.widget<QLineEdit>("dbeDSWEBSERVICEURL").text(), "http://loja.com/b");

    question.clear();
    answer("Sim", &question);
    closeScreen();
    EXPECT_EQ(question, "Confirma o cancelamento das alterações?");
    EXPECT_FALSE(screenOpen());
}

TEST_P(DesktopCloseTest, WithoutAChangeNothingIsAsked) {
    person.openParameterScreen();
    closeScreen();
    EXPECT_FALSE(screenOpen());
}

INSTANTIATE_TEST_SUITE_P(By, DesktopCloseTest,
                         ::testing::Values(Closing{"WindowButton", CloseBy::WindowButton},
                                           Closing{"Fechar", CloseBy::Fechar},
                                           Closing{"MainWindow", CloseBy::MainWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::desktop
