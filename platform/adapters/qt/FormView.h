#pragma once
// A screen of the control model shown as Qt widgets: one binding per
// control, built from the form's tree and kept in step through the form's
// observer notices, the form's menu as a menu bar on top. Every input the
// bindings receive goes through act(), so errors are shown by the host and
// Qt's focus follows the model's after each action.
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/Observer.h"

class QMenuBar;
class QVBoxLayout;

namespace pedweb::ui {
class Control;
class Form;
}  // namespace pedweb::ui

namespace pedweb::qtui {

class ControlBinding;
class InputGate;
class LayoutMemory;

class FormView : public QWidget, private ui::ControlObserver {
  public:
    FormView(ui::Form& form, InputGate& gate, QWidget* parent = nullptr,
             LayoutMemory* memory = nullptr);
    ~FormView() override;

    ui::Form& form() const { return form_; }
    InputGate& gate() const { return gate_; }
    // Where the person's arrangement is kept; null when nothing is.
    LayoutMemory* memory() const { return memory_; }
    // Stops showing the form: no more notices, no more input. Called when
    // the screen closes, before the form may be destroyed.
    void detach();
    bool attached() const { return attached_; }

    // Runs a person's action on this form, then brings Qt's focus to the
    // control that has the model's.
    void act(const std::function<void()>& action);
    // The same, once the current Qt event is over (used from focus events,
    // where a message box must not open).
    void actLater(std::function<void()> action);
    void syncFocus();

    ControlBinding* bindingOf(const ui::Control& control) const;
    QWidget* widgetOf(const ui::Control& control) const;
    // The menu bar the form's menu fills (created on first use).
    QMenuBar& menuBar();

    // Used by the bindings.
    void watch(QObject& object, ControlBinding& binding);
    bool settingFocus() const { return settingFocus_; }

    // Told when the form's window properties change ("active", "window", "caption").
    void setWindowNotice(std::function<void(ui::Property)> notice) {
        windowNotice_ = std::move(notice);
    }

    QSize sizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void propertyChanged(ui::Control& control, ui::Property property) override;
    void childAdded(ui::Control& parent, ui::Control& child) override;
    void focusChanged(ui::Form& form, ui::Control* previous, ui::Control* current) override;
    void build(ui::Control& control, ControlBinding* parent);

    ui::Form& form_;
    InputGate& gate_;
    LayoutMemory* memory_;
    bool attached_ = true;
    bool settingFocus_ = false;
    QVBoxLayout* rootLayout_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::unordered_map<const ui::Control*, std::unique_ptr<ControlBinding>> bindings_;
    QHash<QObject*, ControlBinding*> watched_;
    std::vector<QMetaObject::Connection> watchConnections_;
    std::function<void(ui::Property)> windowNotice_;
};

}  // namespace pedweb::qtui
