#pragma once
// The one way a person's input reaches the control model on the desktop.
// An action the control refuses (ui::ActionError: the control was not
// usable) is dropped without a word, as a click on a disabled control does
// nothing; whatever else escapes goes to the host's error display. Screens
// released by a handler are destroyed once no action is running any more,
// never while a handler of theirs may still be on the stack.
#include <QObject>
#include <functional>

namespace pedweb::host {
class Application;
}

namespace pedweb::qtui {

class InputGate : public QObject {
  public:
    explicit InputGate(host::Application& app) : app_(app) {}

    host::Application& application() const { return app_; }
    void perform(const std::function<void()>& action);
    // An action is running (a nested loop of a dialog may be processing events).
    bool acting() const { return depth_ > 0; }

  private:
    void releaseLater();

    host::Application& app_;
    int depth_ = 0;
};

}  // namespace pedweb::qtui
