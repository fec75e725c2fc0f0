#include "DesktopPerson.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "adapters/qt/GridModel.h"
#include "host/Application.h"
#include "host/BaseScreens.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"

namespace pedweb::desktop {

namespace {

hostapp::Settings privateSettings(const std::filesystem::path& dataDir) {
    hostapp::Settings settings;
    settings.dataDir = dataDir.string();
    settings.modulePath = e2e::binDir() + "/libped14000.so";
    return settings;
}

}  // namespace

DesktopPerson::DesktopPerson()
    : session_(std::make_unique<hostapp::DesktopSession>(privateSettings(data_.path()))) {
    window().show();
    if (!QTest::qWaitForWindowActive(&window()))
        throw std::runtime_error("the main window never became active");
}

DesktopPerson::~DesktopPerson() {
    // The screens close as with the main window's close button.
    window().close();
    settle();
    session_.reset();
}

ui::Form& DesktopPerson::openParameterScreen() {
    regainActivation();
    QTest::keyClick(&window(), Qt::Key_T, Qt::AltModifier);
    if (!waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
        throw std::runtime_error("the Telas menu did not open");
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    if (!waitUntil([this] { return session_->application().findScreen("TfrmPedWebService"); }))
        throw std::runtime_error("PED14000 did not open");
    settle();
    return screen();
}

ui::Form& DesktopPerson::screen() const {
    ui::Form* form = session_->application().findScreen("TfrmPedWebService");
    if (!form) throw std::runtime_error("PED14000 is not open");
    return *form;
}

ui::Form* DesktopPerson::findScreen(const std::string& screenClass) const {
    return session_->application().findScreen(screenClass);
}

data::ClientDataSet& DesktopPerson::dataSet(const std::string& name) const {
    auto* registry = dynamic_cast<host::DataSetRegistry*>(&screen());
    data::ClientDataSet* ds = registry ? registry->findDataSet(name) : nullptr;
    if (!ds) throw std::runtime_error("no data set " + name);
    return *ds;
}

QWidget* DesktopPerson::focused() {
    regainActivation();
    return QApplication::focusWidget();
}

void DesktopPerson::click(const QString& name) {
    QTest::mouseClick(&widget<QWidget>(name), Qt::LeftButton);
    settle();
    regainActivation();
}

namespace {

// Where, in the line edit, a click puts the caret before the character at position.
QPoint pointBefore(QLineEdit& line, int position) {
    const int y = line.height() / 2;
    for (int x = 0; x < line.width(); ++x)
        if (line.cursorPositionAt(QPoint(x, y)) == position) return {x, y};
    throw std::runtime_error("no point of the edit puts the caret at " + std::to_string(position));
}

}  // namespace

void DesktopPerson::clickText(const QString& edit, int position) {
    auto& line = widget<QLineEdit>(edit);
    QTest::mouseClick(&line, Qt::LeftButton, {}, pointBefore(line, position));
    settle();
    regainActivation();
}

void DesktopPerson::doubleClickText(const QString& edit, int position) {
    auto& line = widget<QLineEdit>(edit);
    QPoint at = pointBefore(line, position);
    QTest::mouseClick(&line, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&line, Qt::LeftButton, {}, at);
    settle();
}

void DesktopPerson::type(const QString& text) {
    QWidget* target = focused();
    if (!target) throw std::runtime_error("nothing has the keyboard focus");
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
        } else {
            // An accented letter of the keyboard layout: its key and its text.
            const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, target, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, key, QString(c), Qt::NoModifier);
        }
    }
    settle();
}

void DesktopPerson::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // An open menu has the keyboard.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = focused();
    if (!target) throw std::runtime_error("nothing has the keyboard focus");
    QTest::keyClick(target, key, modifiers);
    settle();
}

void DesktopPerson::clickCell(const QString& grid, int row, const std::string& field) {
    auto& table = widget<QTableView>(grid);
    auto* model = dynamic_cast<qtui::GridModel*>(table.model());
    if (!model) throw std::runtime_error("grid without its model");
    for (int c = 0; c < model->columnCount(); ++c) {
        const ui::GridColumn* column = model->columnAt(c);
        if (!column || column->fieldName() != field) continue;
        QModelIndex at = model->index(row, c);
        table.scrollTo(at);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(at).center());
        settle();
        return;
    }
    throw std::runtime_error("grid shows no column " + field);
}

void DesktopPerson::clickTab(const QString& pageControl, int index) {
    QTabBar* bar = widget<QTabWidget>(pageControl).tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    settle();
}

void DesktopPerson::settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void DesktopPerson::regainActivation() {
    // A window manager gives the activation back to the main window when a
    // menu or a dialog closes; the offscreen platform leaves it on the
    // hidden one.
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    window().activateWindow();
    if (!QTest::qWaitForWindowActive(&window()))
        throw std::runtime_error("the main window did not become active again");
    settle();
}

bool DesktopPerson::waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return done();
}

std::map<std::string, Record> DesktopPerson::serverRecords() const {
    const host::Application& app = session_->application();
    return desktop::serverRecords(app.transportFactory, app.appServerHost, app.appServerPort);
}

}  // namespace pedweb::desktop
