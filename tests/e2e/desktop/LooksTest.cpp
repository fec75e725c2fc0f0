// What a person sees of the screens at rest: every caption, option and
// code whole inside its window; buttons that cannot be used faded and the
// others not; the focus drawn on check boxes and radio buttons; the focus
// back in the edit after a question is answered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "DesktopPerson.h"
#include "ui/Control.h"
#include "ui/Form.h"

namespace pedweb::desktop {
namespace {

// The widgets of a window whose text is cut or that stick out of it.
QStringList cutOrOutside(QWidget& window) {
    QStringList faults;
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->objectName().isEmpty() ||
            w->objectName().startsWith("qt_"))
            continue;
        const QString name = w->objectName();
        if (!inside.contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size())))
            faults << name + ": outside the window";
        int needed = 0;
        if (auto* box = qobject_cast<QGroupBox*>(w))
            needed = box->fontMetrics().horizontalAdvance(box->title()) + 8;
        else if (qobject_cast<QLabel*>(w) || (qobject_cast<QAbstractButton*>(w) &&
                                             !qobject_cast<QToolButton*>(w)))
            needed = w->sizeHint().width();
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            needed = line->fontMetrics().horizontalAdvance(line->text()) + 6;
        if (needed > w->width())
            faults << QString("%1: %2 wide, needs %3").arg(name).arg(w->width()).arg(needed);
    }
    return faults;
}

class DesktopLooksTest : public ::testing::Test {
  protected:
    DesktopLooksTest() : form(person.openParameterScreen()) {}
    ~DesktopLooksTest() override {
        EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
            << person.dialogs.unexpected().join('\n').toStdString();
    }
    QWidget& screenWindow() { return *person.window().mdiArea().subWindowList().front(); }

    DesktopPerson person;
    ui::Form& form;
};

TEST_F(DesktopLooksTest, NothingIsCutOnTheFormPageNorInTheAutomaticRegistration) {
    person.clickTab("pgcPadrao", 1);
    EXPECT_EQ(cutOrOutside(screenWindow()), QStringList());

    // The automatic registration runs its own loop: looked at while it is
    // shown, then closed with its window button.
    QStringList inDialog;
    bool seen = false;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        inDialog = cutOrOutside(*dialog);
        dialog->close();
    });
    person.click("sbtCadAuto");
    EXPECT_TRUE(seen);
    EXPECT_EQ(inDialog, QStringList());
}

TEST_F(DesktopLooksTest, ToolbarButtonsAreFadedExactlyWhenTheyCannotBeUsed) {
    for (int tab : {0, 1, 2}) {
        person.clickTab("pgcPadrao", tab);
        for (QToolButton* b : screenWindow().findChildren<QToolButton*>()) {
            const ui::Control* c = form.findControl(b->objectName().toStdString());
            if (!c || !b->isVisible()) continue;
            SCOPED_TRACE(c->name() + " on tab " + std::to_string(tab));
            EXPECT_EQ(b->graphicsEffect() != nullptr, !c->usable());
        }
    }
    EXPECT_FALSE(form.findControl("sbtImprimir")->usable());
}

TEST_F(DesktopLooksTest, CheckBoxesAndRadioButtonsDrawTheFocus) {
    person.clickTab("pgcPadrao", 1);
    for (const char* name : {"chbUtiTabAux", "rdgTpPedidoWeb"}) {
        SCOPED_TRACE(name);
        QWidget& w = person.widget<QWidget>(name);
        const QImage before = w.grab().toImage();
        person.click("dbeDSWEBSERVICEURL");
        for (int i = 0; i < 20 && form.focusedControl()->name() != name; ++i)
            person.key(Qt::Key_Tab);
        ASSERT_EQ(form.focusedControl()->name(), name);
        EXPECT_NE(w.grab().toImage(), before);
    }
}

TEST_F(DesktopLooksTest, TheFocusIsBackInTheEditAfterAQuestionIsAnswered) {
    person.clickTab("pgcPadrao", 1);
    person.click("sbtAlterar");
    person.click("dbeDSWEBSERVICEURL");
    person.key(Qt::Key_End);
    person.type("/a");
    person.dialogs.expect([](QWidget& dialog) {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == "Não") return QTest::mouseClick(b, Qt::LeftButton);
    });
    person.click("sbtCancelar");
    ASSERT_NE(person.focused(), nullptr);
    EXPECT_EQ(person.focused()->objectName(), "dbeDSWEBSERVICEURL");
    person.type("b");
    EXPECT_TRUE(person.widget<QLineEdit>("dbeDSWEBSERVICEURL").text().endsWith("/ab"));
}

}  // namespace
}  // namespace pedweb::desktop
