#pragma once
// A screen: the root of a control tree. It finds controls by name, keeps the
// focus (moving it raises the exit events of what is left, after the
// editor's text is written, then the enter events of what is entered), the
// tab order, the window state, the lifecycle hooks the host runs, and the
// one event dispatcher through which every handler run for the user passes.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ActionError.h"
#include "ui/Control.h"

namespace pedweb::ui {

class ControlObserver;
class UiServices;

enum class WindowState { Normal, Minimized, Maximized };
std::string_view windowStateName(WindowState s);  // "normal", "minimized", "maximized"

// What closing does, as the close handler leaves it: the host applies it.
enum class CloseAction { None, Hide, Free, Minimize };

class Form : public Control {
  public:
    explicit Form(std::string name);
    ~Form() override;
    std::string_view kind() const override { return "form"; }

    // Controls by name (letter case ignored). find throws ActionError for a
    // name the form does not hold; get also when the control is another kind.
    Control* findControl(std::string_view name) const;
    Control& find(std::string_view name) const;
    template <class T>
    T& get(std::string_view name) const {
        auto* c = dynamic_cast<T*>(&find(name));
        if (!c) throw ActionError("o controle '" + std::string(name) + "' é de outro tipo");
        return *c;
    }
    // Every control of the form, parents before children, in tree order.
    std::vector<Control*> controls() const;

    // Focus. setFocus is what code calls: a control that cannot take the
    // focus now (disabled, hidden, a button) is ignored, so that a
    // validation that focuses a control never replaces its own message by a
    // focus error. Errors of the exit events propagate and keep the focus.
    Control* focusedControl() const { return focused_; }
    void setFocus(Control& target);
    // Moves to the next (or previous) control in tab order that can take the
    // focus; false when there is none.
    bool focusNext(bool backwards = false);
    std::vector<Control*> tabSequence() const;
    // The buttons that Enter and Escape press when the focused control does
    // not use the key itself (a dialog-like screen's Confirmar and Fechar);
    // without them Enter in an edit moves to the next control.
    void setKeyButtons(Control* enter, Control* escape) {
        enterButton_ = enter;
        escapeButton_ = escape;
    }
    Control* enterButton() const { return enterButton_; }
    Control* escapeButton() const { return escapeButton_; }

    // Window.
    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState s);
    bool modal() const { return modal_; }
    void setModal(bool on);
    bool active() const { return active_; }
    const std::string& screenClass() const { return screenClass_; }
    void setScreenClass(std::string name) { screenClass_ = std::move(name); }

    // Lifecycle hooks, run by the host framework.
    NotifyHandler onCreate, onActivate, onDeactivate, onDestroy;
    // Asked before closing: leaving canClose false keeps the screen open
    // (a screen with unsaved changes asks its user first).
    std::function<void(Form& sender, bool& canClose)> onCloseQuery;
    std::function<void(Form& sender, CloseAction& action)> onClose;
    // Runs onCreate; errors go to whoever creates the screen.
    void runCreate();
    // Make the form the active one / not; the handler runs in the dispatcher.
    void activate();
    void deactivate();
    // Runs onCloseQuery, then onClose, in the dispatcher with the given
    // default action and returns the action to apply; None when the screen
    // refused to close or a handler raised.
    CloseAction close(CloseAction defaultAction = CloseAction::Hide);
    // Runs onDestroy once, in the dispatcher; the host then drops the form.
    void runDestroy();

    // The host's services: error display, questions, pick dialogs.
    void setServices(UiServices* services) { services_ = services; }
    UiServices* services() const { return services_; }
    // Runs a handler for the user: a UserError, DataError or other exception
    // goes to the error display, a SilentAbort ends it quietly. Returns
    // false when the handler did not complete. Without services the
    // exception propagates. When the outermost handler of the form ends,
    // the focus is never left on a control a person cannot reach (on a
    // page code switched away, hidden, disabled): it goes to the nearest
    // enclosing control that takes it (a page control's tabs), else to the
    // first control in tab order.
    bool dispatch(const std::function<void()>& handler);
    // The form whose handler is running (the innermost, on the UI thread),
    // null outside handlers: the host's free functions reach the services
    // of the screen a handler belongs to through it.
    static Form* handling();

    // Renderer notifications.
    void addObserver(ControlObserver* observer);
    void removeObserver(ControlObserver* observer);
    void notifyProperty(Control& control, Property property);
    void notifyChildAdded(Control& parent, Control& child);

    // Components the form owns and keeps alive until its controls are gone
    // (data sets and data sources bound to controls must outlive them);
    // released after the controls, the latest first.
    template <class T, class... Args>
    T& own(Args&&... args) {
        auto holder = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *holder;
        owned_.emplace_back(std::move(holder));
        return ref;
    }
    // Destroys the control tree now; a screen that keeps data sources as its
    // own members calls it in its destructor, before they go.
    void destroyControls();

    // Used by Control.
    void registerControl(Control& c);
    void unregisterControl(Control& c);

    void describe(PropMap& out) const override;

  private:
    void moveFocus(Control& target);
    bool runHandler(const std::function<void()>& handler);
    void keepFocusInSight();

    std::map<std::string, Control*, std::less<>> byName_;
    Control* focused_ = nullptr;
    Control* enterButton_ = nullptr;
    Control* escapeButton_ = nullptr;
    bool inFocusExit_ = false;
    int dispatchDepth_ = 0;
    WindowState windowState_ = WindowState::Normal;
    bool modal_ = false, active_ = false, destroyed_ = false;
    std::string screenClass_;
    UiServices* services_ = nullptr;
    std::vector<ControlObserver*> observers_;
    std::vector<std::any> owned_;  // shared_ptr holders, released after the controls
};

}  // namespace pedweb::ui
