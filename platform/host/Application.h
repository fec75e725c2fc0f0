#pragma once
// The host application as the module sees it: its front end, its settings,
// its shared database and the screens it owns. The host executable creates
// exactly one and keeps it for its whole run. It hands itself, as the
// screens' services, to every screen it adopts; only the module's entries,
// which the host calls without arguments, find it through current().
#include <memory>
#include <string>
#include <vector>

#include "FrontEnd.h"
#include "HostServices.h"
#include "RemoteCall.h"
#include "ui/Form.h"
#include "ui/Observer.h"

namespace pedweb::host {

class HostDatabase;

class Application : public HostServices, private ui::ControlObserver {
public:
    explicit Application(FrontEnd& frontEnd);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running host application; UserError when there is none.
    static Application& current();
    static bool running();

    FrontEnd& frontEnd() const override { return frontEnd_; }
    HostDatabase* database() const override { return hostDatabase; }
    const TransportFactory& transports() const override { return transportFactory; }
    std::string serverHost() const override { return appServerHost; }
    int serverPort() const override { return appServerPort; }
    ui::UiServices& uiServices() { return *this; }

    // Host settings and shared resources.
    std::string appServerHost = "127.0.0.1";
    int appServerPort = 0;
    TransportFactory transportFactory;
    HostDatabase* hostDatabase = nullptr;

    // Screens. A created screen belongs to the application; its create
    // handler has run. A failed creation leaves nothing behind.
    template <class T, class... Args>
    T& createScreen(Args&&... args) {
        auto screen = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *screen;
        adoptScreen(std::move(screen));
        return ref;
    }
    void showScreen(ui::Form& form);  // child window, brought forward, activated
    void activateScreen(ui::Form& form);
    void deactivateScreen(ui::Form& form);  // activates another window of the host
    // Closes as the window button does; true when the screen closed.
    bool closeScreen(ui::Form& form) override;
    // Shows the screen modally; returns when it has closed.
    void showModal(ui::Form& form);
    // Marks a screen to be destroyed once its handlers have returned.
    void releaseScreen(ui::Form& form);
    // Destroys released screens; the event loops call it between events.
    void processReleases();

    std::vector<ui::Form*> screens() const;
    ui::Form* activeScreen() const { return active_; }
    ui::Form* findScreen(std::string_view name) const;
    bool hasScreen(const ui::Form* form) const;

    // The busy indicator: shown once, hidden once (hiding twice is harmless).
    void busyOn(int kind) override;
    void busyOff() override;
    bool busy() const { return busy_; }

    // The one error display: what a handler raised, as the user sees it.
    void showError(const std::string& text) override;

private:
    void focusFirst(ui::Form& form);
    void adoptScreen(std::unique_ptr<ui::Form> screen);
    bool confirm(const std::string& text) override;
    bool pickLookupRow(ui::LookupButton& button) override;
    void focusChanged(ui::Form& form, ui::Control* previous, ui::Control* current) override;
    void destroyScreen(ui::Form& form);
    void activateNext(ui::Form* except);

    FrontEnd& frontEnd_;
    std::vector<std::unique_ptr<ui::Form>> screens_;
    std::vector<ui::Form*> released_;
    std::vector<ui::Form*> modalStack_;
    ui::Form* active_ = nullptr;
    bool busy_ = false;
};

}  // namespace pedweb::host
