#pragma once
// A person at the desktop: pedweb-host's main window over the embedded
// server and a private data folder, and what that person does with mouse
// and keyboard, as real Qt input events on the widgets named after the
// controls they show.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

#include "DialogWatch.h"
#include "DriverSession.h"
#include "ServerRecords.h"
#include "adapters/qt/MainWindow.h"
#include "app/qt/DesktopSession.h"

class QWidget;

namespace pedweb::data {
class ClientDataSet;
}
namespace pedweb::ui {
class Form;
}

namespace pedweb::desktop {

class DesktopPerson {
  public:
    DesktopPerson();
    ~DesktopPerson();

    // Telas → PED14000 with the keyboard; the screen, once it is shown.
    ui::Form& openParameterScreen();
    ui::Form& screen() const;
    // An open screen by its class ("TfrmCadAuto"), or null.
    ui::Form* findScreen(const std::string& screenClass) const;
    data::ClientDataSet& dataSet(const std::string& name) const;
    qtui::MainWindow& window() const { return session_->window(); }

    template <class W>
    W& widget(const QString& name) const {
        W* w = window().findChild<W*>(name);
        if (!w) throw std::runtime_error("no widget " + name.toStdString());
        return *w;
    }
    // The widget that has Qt's keyboard focus.
    QWidget* focused();

    // A left click on the named widget (a button, an edit).
    void click(const QString& name);
    // A click (or a double click) in the named line edit, just before the
    // character at position.
    void clickText(const QString& edit, int position);
    void doubleClickText(const QString& edit, int position);
    // Keys typed into the widget that has Qt's focus.
    void type(const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A click on the grid's cell of the row and the column showing the field.
    void clickCell(const QString& grid, int row, const std::string& field);
    // A click on a tab of the named page control.
    void clickTab(const QString& pageControl, int index);

    // Lets the work queued by the last input run (focus, grid refresh, releases).
    static void settle();
    // Processes events until done() holds; false when it never does.
    static bool waitUntil(const std::function<bool()>& done);

    // The records on the server, read over a connection of their own.
    std::map<std::string, Record> serverRecords() const;

    DialogWatch dialogs;

  private:
    void regainActivation();

    e2e::TempDir data_;
    std::unique_ptr<hostapp::DesktopSession> session_;
};

}  // namespace pedweb::desktop
