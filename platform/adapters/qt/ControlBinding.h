#pragma once
// One control of the model and the Qt widget that shows it. The binding
// keeps the widget in line with the control (refresh, called for every
// property the control reports) and turns what a person does on the widget
// into the user actions of ui/Actions.h, so that the same events run as
// when the driver does it.
#include <QPalette>
#include <concepts>
#include <memory>
#include <optional>

#include "ui/Property.h"

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace pedweb::ui {
class Control;
}

namespace pedweb::qtui {

class AlignLayout;
class FormView;

using P = ui::Property;

// What a refresh covers: the one property the control reported, or all of
// them (a binding just made).
class Changes {
  public:
    Changes(ui::Property property) : one_(property) {}
    static Changes all() { return Changes(); }

    // Whether any of the given properties is among the changes.
    bool touches(std::same_as<ui::Property> auto... properties) const {
        return !one_ || ((*one_ == properties) || ...);
    }
    // Whether exactly this property changed (not a full refresh).
    bool only(ui::Property property) const { return one_ == property; }

  private:
    Changes() = default;
    std::optional<ui::Property> one_;
};

class ControlBinding {
  public:
    ControlBinding(FormView& view, ui::Control& control);
    virtual ~ControlBinding();
    ControlBinding(const ControlBinding&) = delete;
    ControlBinding& operator=(const ControlBinding&) = delete;

    ui::Control& control() const { return control_; }
    FormView& view() const { return view_; }

    // The widget that shows the control; null for what has none of its own
    // (menu entries).
    virtual QWidget* widget() const = 0;
    // The widget that takes Qt's focus when the control has the model's.
    virtual QWidget* focusWidget() const { return widget(); }
    // Places the binding of a child control (by default into this
    // container's docking layout).
    virtual void placeChild(ControlBinding& child);
    // Brings the widget in line with what changed on the control.
    virtual void refresh(Changes changes);
    // The control may go from now on: drop everything that reads it later.
    virtual void detach() {}
    // An event on a watched widget; true when it was used up.
    virtual bool handleEvent(QObject* watched, QEvent* event);

  protected:
    // Gives the widget a docking layout for its children.
    void makeContainer(QWidget& area);
    AlignLayout* childLayout() const { return layout_; }
    // The palette role the model's colour paints.
    virtual QPalette::ColorRole colorRole() const { return QPalette::Window; }
    // A mouse click on the widget runs the control's own action (clicking
    // moves the focus as part of it), so a press must not focus first.
    virtual bool clickActs() const { return false; }
    // Routes the widget's events to handleEvent.
    void watch(QObject& object);
    // A key on the widget, as the model's keystroke or typed text.
    bool routeKey(QKeyEvent& event);
    // Whether the key is a menu entry's shortcut in this screen: the entry
    // the screen shows wins over what the platform also makes of the key
    // (Ctrl+Insert is Incluir, not a second copy key).
    bool menuShortcut(const QKeyEvent& event) const;
    // Re-lays out the container this control sits in.
    void relayoutParent() const;

  private:
    FormView& view_;
    ui::Control& control_;
    AlignLayout* layout_ = nullptr;
};

// The binding for a control, by its kind.
std::unique_ptr<ControlBinding> makeBinding(FormView& view, ui::Control& control);

// Per family, null when the control is not one of theirs.
std::unique_ptr<ControlBinding> makeContainerBinding(FormView& view, ui::Control& control);
std::unique_ptr<ControlBinding> makePageBinding(FormView& view, ui::Control& control);
std::unique_ptr<ControlBinding> makeEditBinding(FormView& view, ui::Control& control);
std::unique_ptr<ControlBinding> makeChoiceBinding(FormView& view, ui::Control& control);
std::unique_ptr<ControlBinding> makeButtonBinding(FormView& view, ui::Control& control);
std::unique_ptr<ControlBinding> makeMenuBinding(FormView& view, ui::Control& control);
std::unique_ptr<ControlBinding> makeGridBinding(FormView& view, ui::Control& control);

}  // namespace pedweb::qtui
