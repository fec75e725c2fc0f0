#pragma once
// The host's main window: the menu that opens the module's screens, the MDI
// area where child screens live, modal screens as modal dialogs, the busy
// indicator and the status bar naming the application server and the host
// database in use.
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "ui/Property.h"

#include "LayoutMemory.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QDialog;

namespace pedweb::ui {
class Form;
}

namespace pedweb::qtui {

class BusyOverlay;
class FormView;
class InputGate;

// An entry of the screens menu.
struct ScreenEntry {
    QString caption;
    std::function<void()> open;  // runs as a user action
};

class MainWindow : public QMainWindow {
  public:
    // layoutFile keeps what the person arranged (windows, column widths)
    // from one session to the next; empty, nothing is kept.
    MainWindow(InputGate& gate, const QString& title, const QStringList& statusTexts,
               std::vector<ScreenEntry> entries, const QString& layoutFile = {});
    ~MainWindow() override;

    // What the front end asks of the window.
    void showChild(ui::Form& form);
    void runModal(ui::Form& form);
    void screenClosed(ui::Form& form);
    void forgetScreen(const std::string& name);  // the screen is being destroyed
    void busyOn(int kind);
    void busyOff();
    void showStatus(const QString& text);
    // A call to the application server is out (the front end's own loop
    // runs): closing the window, or a screen's, waits for its answer.
    void callWaiting(bool waiting);
    bool waitingForServer() const { return waiting_ > 0; }

    FormView* viewOf(const ui::Form& form) const;
    QWidget* windowOf(const ui::Form& form) const;  // its MDI child or dialog
    QMdiArea& mdiArea() const { return *mdi_; }
    const std::vector<ScreenEntry>& entries() const { return entries_; }

    // A restored window rectangle moved inside the screen area: whole when it
    // fits, else from the area's top left (the area then scrolls).
    static QRect keptInside(QRect kept, const QRect& area);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Shown {
        ui::Form* form;
        FormView* view;
        QMdiSubWindow* child;  // null for a modal screen
        QDialog* dialog;       // null for a child window
    };
    Shown* find(const ui::Form& form);
    const Shown* find(const ui::Form& form) const;
    void windowNotice(ui::Form& form, ui::Property property);
    // Version, build, and the server and database in use.
    void showAbout(const QStringList& inUse);
    void drop(Shown& shown);
    static QString screenKey(const ui::Form& form);
    static QString maximizedKey(const ui::Form& form);

    InputGate& gate_;
    LayoutMemory memory_;
    QMdiArea* mdi_;
    BusyOverlay* busy_;
    std::vector<ScreenEntry> entries_;
    std::vector<Shown> shown_;
    bool syncing_ = false;  // the model moves windows: Qt's echoes are not the user's
    int waiting_ = 0;                // calls to the server out (one inside another's wait)
    bool closeAfterAnswer_ = false;  // the window was closed meanwhile
};

}  // namespace pedweb::qtui
