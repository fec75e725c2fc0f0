// Editing text at the desktop as in any line edit: the caret where the
// mouse puts it, Home and End, selections with Shift and Ctrl+A, the
// clipboard, typing over a selection; the text the model holds is always
// the text shown, and the caret shown is where the next key lands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTableView>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "DesktopPerson.h"
#include "ui/DBGrid.h"
#include "ui/Edits.h"
#include "ui/Form.h"

namespace pedweb::desktop {
namespace {

constexpr const char* kUrl = "dbeDSWEBSERVICEURL";

class DesktopEditingTest : public ::testing::Test {
  protected:
    DesktopEditingTest() {
        person.openParameterScreen();
        person.click("sbtIncluir");
        person.click(kUrl);
        person.type("http://loja.com");
    }
    ~DesktopEditingTest() override {
        EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
            << person.dialogs.unexpected().join('\n').toStdString();
    }

    QLineEdit& line() { return person.widget<QLineEdit>(kUrl); }
    // What the widget shows, checked against the model's text first.
    QString shown() {
        auto& edit = person.screen().get<ui::DBEdit>(kUrl);
        EXPECT_EQ(line().text().toStdString(), edit.displayText());
        EXPECT_EQ(static_cast<std::size_t>(line().cursorPosition()), edit.caret());
        return line().text();
    }

    DesktopPerson person;
};

TEST_F(DesktopEditingTest, ClickInTheMiddleTypesWhereTheCaretIsShown) {
    person.clickText(kUrl, 11);  // before ".com"
    EXPECT_EQ(line().cursorPosition(), 11);
    person.type("Q");
    EXPECT_EQ(shown(), "http://lojaQ.com");
    EXPECT_EQ(line().cursorPosition(), 12);
    person.type("R");
    EXPECT_EQ(shown(), "http://lojaQR.com");
}

TEST_F(DesktopEditingTest, HomeAndEndMoveTheCaretShown) {
    person.key(Qt::Key_Home);
    EXPECT_EQ(line().cursorPosition(), 0);
    person.type("x");
    EXPECT_EQ(shown(), "xhttp://loja.com");
    person.key(Qt::Key_End);
    EXPECT_EQ(line().cursorPosition(), 16);
    person.key(Qt::Key_Left);
    person.key(Qt::Key_Backspace);
    EXPECT_EQ(shown(), "xhttp://loja.cm");
}

struct Selecting {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    const char* selected;
    const char* afterTypingZ;
};

class DesktopSelectionTest : public DesktopEditingTest,
                             public ::testing::WithParamInterface<Selecting> {};

TEST_P(DesktopSelectionTest, SelectsWhatIsShownAndTypingReplacesIt) {
    for (auto [key, modifiers] : GetParam().keys) person.key(key, modifiers);
    EXPECT_EQ(line().selectedText(), GetParam().selected);
    shown();
    person.type("Z");
    EXPECT_EQ(shown(), GetParam().afterTypingZ);
    EXPECT_FALSE(line().hasSelectedText());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DesktopSelectionTest,
    ::testing::Values(
        Selecting{"ShiftLeft", {{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}},
                  "om", "http://loja.cZ"},
        Selecting{"ShiftHome", {{Qt::Key_Left, {}}, {Qt::Key_Home, Qt::ShiftModifier}},
                  "http://loja.co", "Zm"},
        Selecting{"ShiftEnd", {{Qt::Key_Home, {}}, {Qt::Key_Right, {}}, {Qt::Key_End, Qt::ShiftModifier}},
                  "ttp://loja.com", "hZ"},
        Selecting{"CtrlA", {{Qt::Key_A, Qt::ControlModifier}}, "http://loja.com", "Z"},
        Selecting{"ShiftRightThenBack",
                  {{Qt::Key_Home, {}}, {Qt::Key_Right, Qt::ShiftModifier},
                   {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}},
                  "h", "Zttp://loja.com"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopEditingTest, DeleteErasesTheSelectionAndADoubleClickSelectsAWord) {
    person.key(Qt::Key_Home);
    for (int i = 0; i < 7; ++i) person.key(Qt::Key_Right, Qt::ShiftModifier);
    person.key(Qt::Key_Delete);
    EXPECT_EQ(shown(), "loja.com");
    person.doubleClickText(kUrl, 2);
    EXPECT_EQ(line().selectedText(), "loja");
    person.type("site");
    EXPECT_EQ(shown(), "site.com");
}

TEST_F(DesktopEditingTest, CutCopyAndPasteGoThroughTheClipboard) {
    for (int i = 0; i < 4; ++i) person.key(Qt::Key_Left, Qt::ShiftModifier);
    person.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), ".com");
    EXPECT_EQ(shown(), "http://loja.com");
    person.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(shown(), "http://loja");
    person.key(Qt::Key_Home);
    person.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(), ".comhttp://loja");
    EXPECT_EQ(line().cursorPosition(), 4);
}

TEST_F(DesktopEditingTest, AFieldFilledToItsLengthIsReplacedByTypingOverItsSelection) {
    person.click("dbeNRSEQWEBSERVICE");
    person.type("123456789");
    auto& number = person.widget<QLineEdit>("dbeNRSEQWEBSERVICE");
    const QString full = number.text();
    ASSERT_FALSE(full.isEmpty());
    person.type("9");  // full: refused
    EXPECT_EQ(number.text(), full);
    person.key(Qt::Key_A, Qt::ControlModifier);
    person.type("42");
    EXPECT_EQ(number.text().trimmed(), "42");
    EXPECT_EQ(number.text().toStdString(),
              person.screen().get<ui::DBEdit>("dbeNRSEQWEBSERVICE").displayText());
}

}  // namespace
}  // namespace pedweb::desktop

namespace pedweb::desktop {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A grid cell's text edited as a line edit's: typing opens the cell's
// editor, whose caret the arrows and a click then move; Left at the start
// still goes to the previous column.
class DesktopGridEditingTest : public ::testing::Test {
  protected:
    DesktopGridEditingTest() { person.openParameterScreen(); }
    ~DesktopGridEditingTest() override {
        EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
            << person.dialogs.unexpected().join('\n').toStdString();
    }
    ui::DBGrid& grid() { return person.screen().get<ui::DBGrid>("dbgPadrao"); }

    DesktopPerson person;
};

TEST_F(DesktopGridEditingTest, ArrowsAndClicksMoveTheCaretInTheCellOnceTypedIn) {
    person.clickCell("dbgPadrao", 0, "DSWEBSERVICE");
    const std::string name = grid().editorText();
    ASSERT_FALSE(name.empty());
    EXPECT_FALSE(grid().editorOpen());
    person.type("!");
    EXPECT_EQ(grid().editorText(), name + "!");
    person.key(Qt::Key_Left);
    person.key(Qt::Key_Left);
    EXPECT_EQ(grid().selectedField()->name(), "DSWEBSERVICE");  // still the same column
    person.type("?");
    EXPECT_EQ(grid().editorText(), name.substr(0, name.size() - 1) + "?" + name.back() + "!");

    person.key(Qt::Key_Home);
    person.key(Qt::Key_Right, Qt::ShiftModifier);
    person.key(Qt::Key_Right, Qt::ShiftModifier);
    person.type("Xy");  // over the selection
    EXPECT_EQ(grid().editorText().substr(0, 2), "Xy");
    EXPECT_EQ(grid().editorText().substr(2), name.substr(2, name.size() - 3) + "?" + name.back() + "!");

    // A click in the cell puts the caret where it lands: at the start, here.
    auto& table = person.widget<QTableView>("dbgPadrao");
    const QModelIndex at = table.currentIndex();
    const QRect cell = table.visualRect(at);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    DesktopPerson::settle();
    EXPECT_EQ(grid().editorCaret(), 0u);
    person.key(Qt::Key_Left);  // at the start: the previous column
    EXPECT_EQ(grid().selectedField()->name(), "NRSEQWEBSERVICE");

    person.dialogs.expect([](QWidget& dialog) {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == "Sim") return QTest::mouseClick(b, Qt::LeftButton);
    });
    person.click("sbtCancelar");
}

// The clipboard and select-all in a grid: Ctrl+C on a selected cell copies
// the text it shows; Ctrl+A on a row not being changed is the menu's
// Cadastro Automático (the screen's shortcut), and once the row is being
// changed it selects the open editor's whole text; Ctrl+X cuts the
// selection, Delete erases it and typing replaces it.
TEST_F(DesktopGridEditingTest, ClipboardAndSelectAllInACellAreALineEditsOnes) {
    person.clickCell("dbgPadrao", 0, "DSWEBSERVICE");
    auto& table = person.widget<QTableView>("dbgPadrao");
    const QString shownText = table.currentIndex().data().toString();
    ASSERT_FALSE(shownText.isEmpty());
    person.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), shownText);
    EXPECT_FALSE(grid().editorOpen());

    // The screen the key opens is closed again, and told.
    QString opened;
    QTimer::singleShot(300, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = modal->windowTitle();
            modal->reject();
        }
    });
    person.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(opened.contains(QStringLiteral("Cadastramento Automático"))) << opened.toStdString();
    person.clickCell("dbgPadrao", 0, "DSWEBSERVICE");
    person.key(Qt::Key_End);
    person.type("!");
    const QString typed = qs(grid().editorText());
    ASSERT_TRUE(typed.endsWith('!')) << typed.toStdString();
    person.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(grid().editorOpen());
    EXPECT_EQ(grid().editorSelectionStart(), 0u);
    EXPECT_EQ(grid().editorSelectionEnd(), static_cast<std::size_t>(typed.size()));
    person.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), typed);
    EXPECT_EQ(grid().editorText(), "");
    person.key(Qt::Key_V, Qt::ControlModifier);
    person.type("?");
    EXPECT_EQ(qs(grid().editorText()), typed + "?");

    person.key(Qt::Key_Home);
    person.key(Qt::Key_Right, Qt::ShiftModifier);
    person.key(Qt::Key_Delete);
    EXPECT_EQ(qs(grid().editorText()), typed.mid(1) + "?");
    person.key(Qt::Key_End, Qt::ShiftModifier);
    person.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), typed.mid(1) + "?");
    person.type("Z");
    EXPECT_EQ(grid().editorText(), "Z");

    person.dialogs.expect([](QWidget& dialog) {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == "Sim") return QTest::mouseClick(b, Qt::LeftButton);
    });
    person.click("sbtCancelar");
}

}  // namespace
}  // namespace pedweb::desktop

namespace pedweb::desktop {
namespace {

// A lookup opened from a grid's column is titled with the column's heading,
// never with the bare field name the screen passed ("Cdcliente"); the
// keyboard opens it with Ctrl+Enter.
TEST_F(DesktopGridEditingTest, LookupFromAGridColumnIsTitledWithItsHeading) {
    person.clickTab("pgcPadrao", 2);
    person.click("sbtIncluir");
    QString title;
    person.dialogs.expect([&](QWidget& dialog) {
        title = dialog.windowTitle();
        if (auto* d = qobject_cast<QDialog*>(&dialog)) d->reject();
    });
    person.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(title, "Inscrição Jurídica");
    EXPECT_EQ(person.dialogs.pending(), 0u);
    person.screen().get<ui::DBGrid>("dbgCliente").dataSet()->cancel();
}

}  // namespace
}  // namespace pedweb::desktop
