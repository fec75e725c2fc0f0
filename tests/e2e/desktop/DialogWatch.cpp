#include "DialogWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "adapters/qt/FormView.h"

namespace pedweb::desktop {

DialogWatch::DialogWatch() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start();
}

void DialogWatch::look() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A screen shown modally is the test's to drive, not a dialog to answer.
    if (!dialog || !dialog->isVisible() || dialog == answered_ ||
        dialog->findChild<qtui::FormView*>())
        return;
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
