#include "DialogWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "adapters/qt/FormView.h"

namespace pedweb::desktop {

namespace {

// A screen shown modally is the test's to drive, not a dialog to answer.
bool showsScreen(const QDialog& dialog) {
    for (QObject* child : dialog.children())
        if (dynamic_cast<qtui::FormView*>(child)) return true;
    return false;
}

}  // namespace

DialogWatch::DialogWatch() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start();
}

void DialogWatch::look() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == answered_ || showsScreen(*dialog)) return;
    answered_ = dialog;
    if (!answers_.empty()) {
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(*dialog);
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(dialog);
    unexpected_ << dialog->windowTitle() + ": " + (box ? box->text() : QString());
    if (box && box->escapeButton())
        box->escapeButton()->click();
    else if (box && !box->buttons().isEmpty())
        box->buttons().front()->click();
    else
        dialog->reject();
}

}  // namespace pedweb::desktop
