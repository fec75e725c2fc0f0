#pragma once
// host::FrontEnd on the desktop: Qt message boxes and dialogs, the busy
// indicator and the windows of the main window.
#include "host/FrontEnd.h"

class QWidget;

namespace pedweb::qtui {

class MainWindow;

class QtFrontEnd : public host::FrontEnd {
  public:
    // The window is created after the host application; until then dialogs
    // have no parent and screens cannot be shown.
    void setWindow(MainWindow* window) { window_ = window; }

    void showMessage(host::Severity severity, const std::string& text) override;
    host::DialogButton ask(const std::string& title, const std::string& text,
                           const std::vector<host::DialogButton>& buttons) override;
    bool lookup(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>> pickList(const host::PickListRequest& request) override;
    bool search(data::ClientDataSet& dataSet) override;
    void busyOn(int kind) override;
    void busyOff() override;
    void setCursor(host::Cursor cursor) override;
    void openScreenByCode(const std::string& code) override;
    void showChild(ui::Form& form) override;
    void runModal(ui::Form& form) override;
    void screenClosed(ui::Form& form) override;
    void noteScreen(const std::string& screen, host::ScreenEvent what) override;
    void runCallWaiting(const std::function<void()>& call) override;

  private:
    QWidget* dialogParent() const;

    MainWindow* window_ = nullptr;
    bool hourglass_ = false;
};

}  // namespace pedweb::qtui
