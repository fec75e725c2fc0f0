#include "MainWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "AppIcon.h"
#include "Appearance.h"
#include "BusyOverlay.h"
#include "FormView.h"
#include "InputGate.h"
#include "host/Application.h"
#include "pedweb/Version.h"
#include "ui/Actions.h"
#include "ui/Form.h"

namespace pedweb::qtui {

namespace {

// Ctrl+Tab in a screen is the screen's key (the next page, or out of a
// grid), as the menus and the docs say: the MDI area's own use of it, to
// cycle its windows, would take it first (the Janelas menu does that).
class ScreenCtrlTab : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            !(key->modifiers() & Qt::ControlModifier))
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (watched != focus) return false;
        FormView* view = nullptr;
        for (QWidget* w = focus; w && !view; w = w->parentWidget()) view = dynamic_cast<FormView*>(w);
        if (!view) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // no shortcut takes it: it comes as a key press
            return true;
        }
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        view->act([form = &view->form(), back] {
            if (ui::Control* c = form->focusedControl()) ui::pressKey(*c, back ? "Ctrl+Shift+Tab" : "Ctrl+Tab");
        });
        return true;
    }
};

// Closing a screen's window asks the model, which may refuse.
class ChildWindow : public QMdiSubWindow {
  public:
    ChildWindow(ui::Form& form, InputGate& gate) : form_(form), gate_(gate) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    bool closingByModel = false;

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (closingByModel) {
            event->accept();
            return;
        }
        event->ignore();
        // A screen waiting for the server closes after its answer, if asked again.
        if (auto* main = dynamic_cast<MainWindow*>(window()); main && main->waitingForServer()) {
            main->showStatus(QStringLiteral("Aguardando a resposta do servidor."));
            return;
        }
        gate_.perform([this] { gate_.application().closeScreen(form_); });
    }
    void changeEvent(QEvent* event) override {
        QMdiSubWindow::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || closingByModel) return;
        ui::WindowState state = isMinimized()   ? ui::WindowState::Minimized
                                : isMaximized() ? ui::WindowState::Maximized
                                                : ui::WindowState::Normal;
        if (form_.windowState() != state) form_.setWindowState(state);
    }

  private:
    ui::Form& form_;
    InputGate& gate_;
};

class ModalWindow : public QDialog {
  public:
    ModalWindow(ui::Form& form, InputGate& gate, QWidget* parent)
        : QDialog(parent), form_(form), gate_(gate) {}
    // The model closed the screen: the nested loop ends.
    void finish() { QDialog::done(QDialog::Accepted); }

  protected:
    void reject() override {
        gate_.perform([this] { gate_.application().closeScreen(form_); });
    }

  private:
    ui::Form& form_;
    InputGate& gate_;
};

}  // namespace

MainWindow::MainWindow(InputGate& gate, const QString& title, const QStringList& statusTexts,
                       std::vector<ScreenEntry> entries, const QString& layoutFile)
    : gate_(gate), memory_(layoutFile), entries_(std::move(entries)) {
    QApplication::setWindowIcon(appIcon());  // every child window and dialog shows it too
    setWindowIcon(appIcon());
    setWindowTitle(title);
    setObjectName(QStringLiteral("mainWindow"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    // A main window smaller than a screen scrolls to the rest of it.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    qApp->installEventFilter(new ScreenCtrlTab(this));
    busy_ = new BusyOverlay(this);

    QMenu* screens = menuBar()->addMenu(QStringLiteral("&Telas"));
    for (const ScreenEntry& entry : entries_) {
        QAction* a = screens->addAction(entry.caption);
        connect(a, &QAction::triggered, this, [this, open = entry.open] { gate_.perform(open); });
    }
    screens->addSeparator();
    QAction* quit = screens->addAction(QStringLiteral("&Sair"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Janelas"));
    connect(windows->addAction(QStringLiteral("&Cascata")), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    connect(windows->addAction(QStringLiteral("&Lado a lado")), &QAction::triggered, mdi_,
            &QMdiArea::tileSubWindows);
    QMenu* help = menuBar()->addMenu(QStringLiteral("A&juda"));
    QAction* about = help->addAction(QStringLiteral("&Sobre o pedweb…"));
    about->setObjectName(QStringLiteral("mnuSobre"));
    connect(about, &QAction::triggered, this, [this, statusTexts] { showAbout(statusTexts); });

    for (const QString& text : statusTexts) {
        auto* label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        statusBar()->addPermanentWidget(label);
    }

    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (!sub || syncing_) return;  // none: another application got the focus
        for (const Shown& s : shown_)
            if (s.child == sub && !s.form->active()) {
                ui::Form* form = s.form;
                gate_.perform([this, form] { gate_.application().activateScreen(*form); });
                return;
            }
    });
    resize(1024, 720);
    restoreGeometry(memory_.bytes(QStringLiteral("main/geometry")));
    restoreState(memory_.bytes(QStringLiteral("main/state")));
}

MainWindow::~MainWindow() {
    for (Shown& s : shown_) s.view->detach();
}

MainWindow::Shown* MainWindow::find(const ui::Form& form) {
    for (Shown& s : shown_)
        if (s.form == &form) return &s;
    return nullptr;
}

const MainWindow::Shown* MainWindow::find(const ui::Form& form) const {
    for (const Shown& s : shown_)
        if (s.form == &form) return &s;
    return nullptr;
}

FormView* MainWindow::viewOf(const ui::Form& form) const {
    const Shown* s = find(form);
    return s ? s->view : nullptr;
}

QWidget* MainWindow::windowOf(const ui::Form& form) const {
    const Shown* s = find(form);
    if (!s) return nullptr;
    return s->child ? static_cast<QWidget*>(s->child) : static_cast<QWidget*>(s->dialog);
}

namespace {

// Shows a child window in the state its screen asks for.
void applyWindowState(const ui::Form& form, QMdiSubWindow& child) {
    switch (form.windowState()) {
        case ui::WindowState::Maximized:
            child.showMaximized();
            break;
        case ui::WindowState::Minimized:
            child.showMinimized();
            break;
        default:
            child.showNormal();
            break;
    }
}

}  // namespace

void MainWindow::showChild(ui::Form& form) {
    syncing_ = true;
    Shown* s = find(form);
    if (!s) {
        auto* child = new ChildWindow(form, gate_);
        auto* view = new FormView(form, gate_, nullptr, &memory_);
        child->setWidget(view);
        child->setWindowTitle(qs(form.caption()));
        child->setWindowIcon(windowIcon());
        view->setWindowNotice([this, &form](ui::Property p) { windowNotice(form, p); });
        mdi_->addSubWindow(child);
        child->resize(child->sizeHint());
        if (auto kept = memory_.rect(screenKey(form)))
            child->setGeometry(keptInside(*kept, mdi_->viewport()->rect()));
        shown_.push_back({&form, view, child, nullptr});
        s = &shown_.back();
        applyWindowState(form, *s->child);
        // Maximized when it was closed so, as the person left it.
        if (form.windowState() == ui::WindowState::Normal &&
            memory_.number(maximizedKey(form)).value_or(0) == 1)
            s->child->showMaximized();
    } else {
        applyWindowState(form, *s->child);
    }
    s->child->raise();
    mdi_->setActiveSubWindow(s->child);
    syncing_ = false;
}

void MainWindow::runModal(ui::Form& form) {
    QWidget* owner = QApplication::activeModalWidget();
    ModalWindow dialog(form, gate_, owner ? owner : this);
    dialog.setWindowTitle(qs(form.caption()));
    dialog.setWindowIcon(windowIcon());
    auto* box = new QVBoxLayout(&dialog);
    box->setContentsMargins(0, 0, 0, 0);
    auto* view = new FormView(form, gate_, &dialog, &memory_);
    box->addWidget(view);
    view->setWindowNotice([](ui::Property) {});
    shown_.push_back({&form, view, nullptr, &dialog});
    dialog.resize(view->sizeHint());
    // A modal screen may be freed while its dialog runs (it closes itself),
    // so its key is taken before and the form not touched after.
    const QString key = screenKey(form);
    if (auto kept = memory_.rect(key)) dialog.setGeometry(*kept);
    if (gate_.application().hasScreen(&form) && form.visible()) {
        view->syncFocus();
        dialog.exec();
    }
    memory_.setRect(key, dialog.geometry());
    if (Shown* s = find(form)) drop(*s);
}

QString MainWindow::maximizedKey(const ui::Form& form) {
    return QStringLiteral("screens/%1/maximized").arg(qs(form.name()));
}

QRect MainWindow::keptInside(QRect kept, const QRect& area) {
    // A window larger than the area keeps its size (the area scrolls) and
    // starts at its top left; a smaller one is moved in whole, never resized.
    if (area.isEmpty()) return kept;
    kept.moveLeft(std::clamp(kept.left(), area.left(),
                             std::max(area.left(), area.right() + 1 - kept.width())));
    kept.moveTop(std::clamp(kept.top(), area.top(),
                            std::max(area.top(), area.bottom() + 1 - kept.height())));
    return kept;
}

QString MainWindow::screenKey(const ui::Form& form) {
    // The window's own rectangle, without the window manager's frame: kept
    // and given back as it is, a window opens again exactly where it was
    // (a frame geometry given back as a client one moved it down by the
    // title bar at every opening).
    return QStringLiteral("screens/%1/rect").arg(qs(form.name()));
}

void MainWindow::drop(Shown& shown) {
    shown.view->detach();
    ui::Form* form = shown.form;
    std::erase_if(shown_, [form](const Shown& s) { return s.form == form; });
}

void MainWindow::screenClosed(ui::Form& form) {
    Shown* s = find(form);
    if (!s) return;
    if (s->dialog) {
        s->view->detach();
        static_cast<ModalWindow*>(s->dialog)->finish();
        return;
    }
    syncing_ = true;
    auto* child = static_cast<ChildWindow*>(s->child);
    if (!child->isMaximized() && !child->isMinimized())
        memory_.setRect(screenKey(form), child->geometry());
    if (!child->isMinimized()) memory_.setNumber(maximizedKey(form), child->isMaximized() ? 1 : 0);
    child->closingByModel = true;
    drop(*s);
    mdi_->removeSubWindow(child);
    child->hide();
    child->deleteLater();
    syncing_ = false;
}

void MainWindow::forgetScreen(const std::string& name) {
    for (Shown& s : shown_)
        if (s.form->name() == name) s.view->detach();
}

void MainWindow::windowNotice(ui::Form& form, ui::Property property) {
    Shown* s = find(form);
    if (!s || !s->child) return;
    syncing_ = true;
    if (property == ui::Property::Active && form.active()) mdi_->setActiveSubWindow(s->child);
    if (property == ui::Property::Caption) s->child->setWindowTitle(qs(form.caption()));
    if (property == ui::Property::Window) {
        applyWindowState(form, *s->child);
    }
    syncing_ = false;
}

void MainWindow::showAbout(const QStringList& inUse) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Sobre o pedweb"), QString(),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setIconPixmap(appIcon().pixmap(64, 64));
    QString text = QStringLiteral("<b>pedweb</b> — Pedidos Web<br>Versão %1<br>Compilação %2")
                       .arg(QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size())),
                            QStringLiteral(PEDWEB_BUILD));
    for (const QString& line : inUse) text += QStringLiteral("<br>") + line.toHtmlEscaped();
    box.setText(text);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void MainWindow::busyOn(int kind) {
    busy_->showBusy(kind);
}

void MainWindow::busyOff() {
    busy_->hideBusy();
}

void MainWindow::showStatus(const QString& text) {
    statusBar()->showMessage(text, 8000);
}

void MainWindow::callWaiting(bool waiting) {
    waiting_ += waiting ? 1 : -1;
    if (waiting_ > 0 || !closeAfterAnswer_) return;
    closeAfterAnswer_ = false;
    // After the screen's handler that made the call has returned.
    QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (busy_->shown()) busy_->place();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The screens cannot close while one of them waits for the server: the
    // window closes once the answer is in.
    if (waitingForServer()) {
        event->ignore();
        closeAfterAnswer_ = true;
        showStatus(QStringLiteral("Aguardando a resposta do servidor; a janela fecha em seguida."));
        return;
    }
    // Each screen closes as with its own window button; one that refuses
    // keeps the host open.
    host::Application& app = gate_.application();
    for (ui::Form* form : app.screens()) {
        if (!app.hasScreen(form) || !form->visible()) continue;
        gate_.perform([&app, form] { app.closeScreen(*form); });
    }
    for (ui::Form* form : app.screens())
        if (form->visible()) {
            event->ignore();
            return;
        }
    memory_.setBytes(QStringLiteral("main/geometry"), saveGeometry());
    memory_.setBytes(QStringLiteral("main/state"), saveState());
    event->accept();
}

}  // namespace pedweb::qtui
