#include "QtFrontEnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <thread>

#include "Appearance.h"
#include "MainWindow.h"
#include "RowsDialog.h"
#include "SearchDialog.h"
#include "data/ClientDataSet.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"

namespace pedweb::qtui {

namespace {

QString buttonText(host::DialogButton b) {
    switch (b) {
        case host::DialogButton::Yes:
            return QStringLiteral("&Sim");
        case host::DialogButton::No:
            return QStringLiteral("&Não");
        case host::DialogButton::Ok:
            return QStringLiteral("OK");
        case host::DialogButton::Cancel:
            return QStringLiteral("Cancelar");
    }
    return {};
}

QMessageBox::ButtonRole buttonRole(host::DialogButton b) {
    switch (b) {
        case host::DialogButton::Yes:
            return QMessageBox::YesRole;
        case host::DialogButton::No:
            return QMessageBox::NoRole;
        case host::DialogButton::Ok:
            return QMessageBox::AcceptRole;
        case host::DialogButton::Cancel:
            return QMessageBox::RejectRole;
    }
    return QMessageBox::InvalidRole;
}

// While a dialog waits for the user, the arrow cursor, whatever the work around it shows.
class ArrowCursor {
  public:
    ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

// A title the screen passed as a bare field or table name ("CDCLIENTE",
// "CLIENTE") reads as the heading of the grid column the lookup was opened
// from, else as the field's label, or as the word itself.
std::string readableTitle(const std::string& title, const data::ClientDataSet* ds) {
    if (title.empty()) return title;
    for (unsigned char c : title)
        if (!(std::isupper(c) || std::isdigit(c) || c == '_')) return title;
    if (ui::Form* form = ui::Form::handling())
        if (auto* grid = dynamic_cast<ui::DBGrid*>(form->focusedControl()))
            if (const ui::GridColumn* column = grid->selectedColumn(); column && !column->title().empty())
                return column->title();
    if (ds)
        if (const data::Field* f = ds->findField(title); f && f->displayLabel() != title)
            return f->displayLabel();
    QString word = qs(title).toLower().replace('_', ' ');
    word[0] = word[0].toUpper();
    return word.toStdString();
}

// A message box wide enough for its whole title.
void fitTitle(QMessageBox& box) {
    const QString title = box.windowTitle() + QStringLiteral(" — pedweb");
    const int wanted = box.fontMetrics().horizontalAdvance(title) + 140;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QWidget* QtFrontEnd::dialogParent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return window_;
}

void QtFrontEnd::showMessage(host::Severity severity, const std::string& text) {
    ArrowCursor arrow;
    const bool error = severity == host::Severity::Error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                    error ? QStringLiteral("Erro") : QStringLiteral("Informação"), qs(text),
                    QMessageBox::NoButton, dialogParent());
    box.setObjectName(error ? QStringLiteral("errorMessage") : QStringLiteral("infoMessage"));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    fitTitle(box);
    box.exec();
}

host::DialogButton QtFrontEnd::ask(const std::string& title, const std::string& text,
                                   const std::vector<host::DialogButton>& buttons) {
    ArrowCursor arrow;
    QMessageBox box(QMessageBox::Question,
                    title.empty() ? QStringLiteral("Confirmação") : qs(title), qs(text),
                    QMessageBox::NoButton, dialogParent());
    box.setObjectName(QStringLiteral("askMessage"));
    std::vector<std::pair<QAbstractButton*, host::DialogButton>> made;
    for (host::DialogButton b : buttons)
        made.emplace_back(box.addButton(buttonText(b), buttonRole(b)), b);
    const host::DialogButton enter = host::defaultButton(buttons);
    for (auto& [button, which] : made)
        if (which == enter) box.setDefaultButton(static_cast<QPushButton*>(button));
    if (!made.empty()) box.setEscapeButton(made.back().first);
    fitTitle(box);
    box.exec();
    for (auto& [button, which] : made)
        if (box.clickedButton() == button) return which;
    // Closed without a button: the last one (No, Cancel) answers.
    return buttons.empty() ? host::DialogButton::Cancel : buttons.back();
}

bool QtFrontEnd::lookup(const host::LookupRequest& request) {
    if (!request.dataSet || !request.dataSet->active() || request.dataSet->isEmpty()) return false;
    ArrowCursor arrow;
    host::LookupRequest shown = request;
    shown.title = readableTitle(request.title, request.dataSet);
    auto row = runLookupDialog(dialogParent(), shown);
    if (!row) return false;
    request.dataSet->moveTo(*row);
    return true;
}

std::optional<std::vector<std::string>> QtFrontEnd::pickList(const host::PickListRequest& request) {
    ArrowCursor arrow;
    data::ClientDataSet& ds = *request.dataSet;
    host::PickListRequest shown = request;
    shown.title = readableTitle(request.title, request.dataSet);
    auto rows = runPickListDialog(dialogParent(), shown);
    if (!rows) return std::nullopt;
    const data::Field& key = ds.fieldByName(request.keyField);
    std::vector<std::string> keys;
    for (int r : *rows) keys.push_back(data::valueToString(ds.rowValue(r, key.index())));
    return keys;
}

bool QtFrontEnd::search(data::ClientDataSet& dataSet) {
    ArrowCursor arrow;
    auto row = runSearchDialog(dialogParent(), dataSet);
    if (!row) return false;
    dataSet.moveTo(*row);
    return true;
}

void QtFrontEnd::busyOn(int kind) {
    if (window_) window_->busyOn(kind);
}

void QtFrontEnd::busyOff() {
    if (window_) window_->busyOff();
}

void QtFrontEnd::setCursor(host::Cursor cursor) {
    const bool wanted = cursor == host::Cursor::Hourglass;
    if (wanted == hourglass_) return;
    hourglass_ = wanted;
    if (wanted)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtFrontEnd::openScreenByCode(const std::string& code) {
    // The host's other screens are not part of this installation.
    if (window_)
        window_->showStatus(
            QStringLiteral("A tela %1 do sistema não está disponível nesta instalação.")
                .arg(qs(code)));
}

void QtFrontEnd::showChild(ui::Form& form) {
    if (!window_) throw std::runtime_error("A janela principal ainda não foi criada.");
    window_->showChild(form);
}

void QtFrontEnd::runModal(ui::Form& form) {
    if (!window_) throw std::runtime_error("A janela principal ainda não foi criada.");
    window_->runModal(form);
}

void QtFrontEnd::screenClosed(ui::Form& form) {
    if (window_) window_->screenClosed(form);
}

void QtFrontEnd::runCallWaiting(const std::function<void()>& call) {
    // A loop of its own that takes no input while the call is out: the
    // window repaints and keeps its busy cursor, and its close waits for
    // the answer (MainWindow); the call's thread ends the loop when done.
    // Only `call` runs there: the data sets and widgets stay on this thread.
    class Waiting {
      public:
        explicit Waiting(MainWindow* window) : window_(window) {
            if (window_) window_->callWaiting(true);
        }
        ~Waiting() {
            if (window_) window_->callWaiting(false);
        }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

      private:
        MainWindow* window_;
    };
    QEventLoop loop;
    std::exception_ptr failure;
    const Waiting waiting(window_);
    {
        std::jthread worker([&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }  // joined
    if (failure) std::rethrow_exception(failure);
}

void QtFrontEnd::noteScreen(const std::string& screen, host::ScreenEvent what) {
    if (what == host::ScreenEvent::Destroy && window_) window_->forgetScreen(screen);
}

}  // namespace pedweb::qtui
