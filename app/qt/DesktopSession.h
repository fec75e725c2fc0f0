#pragma once
// The desktop host put together: the module, the Qt front end, the runtime
// (the embedded server unless the settings name one), the input gate and
// the main window with its screens menu and status bar. A QApplication
// must exist first; the window is not shown yet.
#include <memory>

#include "app/HostRuntime.h"
#include "app/ModuleLoader.h"
#include "adapters/qt/InputGate.h"
#include "adapters/qt/QtFrontEnd.h"

namespace pedweb::qtui {
class MainWindow;
}

namespace pedweb::hostapp {

class DesktopSession {
  public:
    explicit DesktopSession(const Settings& settings);
    // The same over a front end of the caller's (the driver's, which
    // records what the user sees); it must outlive the session.
    DesktopSession(const Settings& settings, qtui::QtFrontEnd& frontEnd);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    qtui::MainWindow& window() const { return *window_; }
    qtui::InputGate& gate() { return gate_; }
    host::Application& application() { return runtime_.application(); }
    const HostRuntime& runtime() const { return runtime_; }
    ModuleLoader& module() { return module_; }

  private:
    DesktopSession(const Settings& settings, qtui::QtFrontEnd* frontEnd);

    ModuleLoader module_;  // outlives the screens it holds code for
    std::unique_ptr<qtui::QtFrontEnd> ownFrontEnd_;
    qtui::QtFrontEnd& frontEnd_;
    HostRuntime runtime_;
    qtui::InputGate gate_;
    std::unique_ptr<qtui::MainWindow> window_;
};

}  // namespace pedweb::hostapp
