// Keeping PED14000's records at the desktop: a new one with its defaults
// looked up and typed, a change, a delete, each read back from the server.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "DesktopPerson.h"
#include "data/ClientDataSet.h"
#include "ui/Form.h"

namespace pedweb::desktop {
namespace {

class DesktopRecordTest : public ::testing::Test {
  protected:
    DesktopRecordTest() { person.openParameterScreen(); }
    ~DesktopRecordTest() override {
        EXPECT_EQ(person.dialogs.pending(), 0u);
        EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
            << person.dialogs.unexpected().join('\n').toStdString();
    }

    QString shown(const char* edit) { return person.widget<QLineEdit>(edit).text(); }
    // The focus is Qt's and the model's, on the named control.
    void expectFocusOn(const char* control) {
        ASSERT_NE(person.focused(), nullptr);
        EXPECT_EQ(person.focused()->objectName(), control);
        ASSERT_NE(person.screen().focusedControl(), nullptr);
        EXPECT_EQ(person.screen().focusedControl()->name(), control);
    }
    // Include, then the number and the name typed, the mouse moving to the name.
    void startRecord(const QString& number, const QString& name) {
        person.click("sbtIncluir");
        expectFocusOn("dbeNRSEQWEBSERVICE");
        person.type(number);
        person.click("dbeDSWEBSERVICE");
        expectFocusOn("dbeDSWEBSERVICE");
        person.type(name);
    }
    // The question box is answered with the button of that caption.
    void answerQuestion(const QString& caption, QString* text = nullptr) {
        person.dialogs.expect([caption, text](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            if (text) *text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == caption) return QTest::mouseClick(b, Qt::LeftButton);
            ADD_FAILURE() << "no button " << caption.toStdString();
            box->reject();
        });
    }

    DesktopPerson person;
};

TEST_F(DesktopRecordTest, NewRecordWithLookedUpAndTypedDefaultsReachesTheServer) {
    startRecord("7", "Loja São João");
    EXPECT_EQ(shown("dbeDSWEBSERVICE"), "Loja São João");

    // The branch from the lookup: typing filters its list, Enter picks.
    QStringList offered;
    person.dialogs.expect([&](QWidget& dialog) {
        auto* table = dialog.findChild<QTableView*>();
        ASSERT_NE(table, nullptr);
        ASSERT_NE(dialog.focusWidget(), nullptr);
        QTest::keyClicks(dialog.focusWidget(), "santos");
        for (int r = 0; r < table->model()->rowCount(); ++r)
            offered << table->model()->index(r, 1).data().toString();
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    });
    person.click("btnFili");
    EXPECT_EQ(offered, QStringList{"Filial Santos"});
    EXPECT_EQ(shown("dbeCDFILIAL"), "0003");
    EXPECT_EQ(shown("dbeNMFILIAL"), "Filial Santos");

    // Codes typed, Tab out: the description fills.
    struct Typed {
        const char* code;
        const char* text;
        const char* description;
        const char* expected;
    };
    for (Typed t : {Typed{"dbeCDVENDEDOR", "3", "dbeNMRAZSOCVEN", "Fernanda Souza"},
                    Typed{"dbeCDTIPOOPERWEB", "02", "dbeNMTIPOOPER", "Venda em loja"},
                    Typed{"dbeCDMODPGTO", "6", "dbeDSMODPGTO", "Cartão de débito"}}) {
        SCOPED_TRACE(t.code);
        person.click(t.code);
        expectFocusOn(t.code);
        EXPECT_EQ(shown(t.code).trimmed(), "");  // the mask's blanks
        person.type(t.text);
        person.key(Qt::Key_Tab);
        EXPECT_EQ(shown(t.description), t.expected);
        EXPECT_NE(person.focused()->objectName(), t.code);
    }
    EXPECT_EQ(shown("dbeCDVENDEDOR"), "0003");
    EXPECT_EQ(shown("dbeCDMODPGTO"), "00006");

    person.click("sbtConfirmar");
    data::ClientDataSet& records = person.dataSet("cdsPedidoWeb");
    EXPECT_EQ(records.state(), data::DataSetState::Browse);
    EXPECT_EQ(records.recordCount(), 3);

    auto onServer = person.serverRecords();
    ASSERT_TRUE(onServer.count("0007"));
    const Record& saved = onServer["0007"];
    EXPECT_EQ(saved.at("DSWEBSERVICE"), "Loja São João");
    EXPECT_EQ(saved.at("CDFILIAL"), "0003");
    EXPECT_EQ(saved.at("CDVENDEDOR"), "0003");
    EXPECT_EQ(saved.at("CDTIPOOPERWEB"), "02");
    EXPECT_EQ(saved.at("CDMODPGTO"), "00006");
}

TEST_F(DesktopRecordTest, ChangedNameIsSavedAndADeleteAnsweredSimRemovesTheRecord) {
    startRecord("5", "Para mudar");
    person.click("sbtConfirmar");
    ASSERT_TRUE(person.serverRecords().count("0005"));

    // The name edited on the saved record: the mouse at the end, two more words.
    person.click("dbeDSWEBSERVICE");
    person.key(Qt::Key_End);
    person.type(" e excluir");
    person.click("sbtConfirmar");
    EXPECT_EQ(shown("dbeDSWEBSERVICE"), "Para mudar e excluir");
    EXPECT_EQ(person.serverRecords().at("0005").at("DSWEBSERVICE"), "Para mudar e excluir");

    QString question;
    answerQuestion("Sim", &question);
    person.click("sbtExcluir");
    EXPECT_FALSE(question.isEmpty());
    EXPECT_FALSE(person.serverRecords().count("0005"));
    EXPECT_EQ(person.dataSet("cdsPedidoWeb").recordCount(), 2);
    EXPECT_EQ(person.widget<QTableView>("dbgPadrao").model()->rowCount(), 2);
    EXPECT_TRUE(person.widget<QTableView>("dbgPadrao").isVisible());
}
TEST_F(DesktopRecordTest, EscapeLeavesTheLookupAndCancelAnsweredSimDropsTheNewRecord) {
    startRecord("8", "Desistência");
    person.dialogs.expect([](QWidget& dialog) {
        ASSERT_NE(dialog.focusWidget(), nullptr);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    });
    person.click("btnFili");
    EXPECT_EQ(shown("dbeCDFILIAL"), "");
    EXPECT_EQ(person.dataSet("cdsPedidoWeb").state(), data::DataSetState::Insert);

    answerQuestion("Sim");
    person.click("sbtCancelar");
    EXPECT_EQ(person.dataSet("cdsPedidoWeb").state(), data::DataSetState::Browse);
    EXPECT_EQ(person.widget<QTableView>("dbgPadrao").model()->rowCount(), 2);
    EXPECT_FALSE(person.serverRecords().count("0008"));
}

}  // namespace
}  // namespace pedweb::desktop
