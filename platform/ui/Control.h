#pragma once
// The base of every control of the headless control model: its name and
// kind, its place in the tree (children are owned by their parent), the
// flags a renderer shows, focus ability, the keyboard hooks the user actions
// drive, and change notification through the form's observers.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Keys.h"
#include "ui/Property.h"
#include "ui/PropValue.h"

namespace pedweb::ui {

class Control;
class Form;

// Colour names as the snapshot reports them; any other name is kept as given.
namespace colors {
inline constexpr std::string_view Window = "window";
inline constexpr std::string_view BtnFace = "btnface";
inline constexpr std::string_view Info = "info";  // information background
}  // namespace colors

enum class Align { None, Top, Bottom, Left, Right, Client };

using NotifyHandler = std::function<void(Control& sender)>;
// key may be set to keys::None to swallow it.
using KeyDownHandler = std::function<void(Control& sender, KeyCode& key, ShiftState shift)>;
// key may be set to 0 to swallow the character.
using KeyPressHandler = std::function<void(Control& sender, char32_t& key)>;

class Control {
  public:
    explicit Control(std::string name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    virtual std::string_view kind() const = 0;

    // Tree. A screen declares its controls with add: parent.add<Edit>("edtX").
    Control* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    template <class T, class... Args>
    T& add(std::string name, Args&&... args) {
        auto owned = std::make_unique<T>(std::move(name), std::forward<Args>(args)...);
        T& ref = *owned;
        adopt(std::move(owned));
        return ref;
    }
    Control& adopt(std::unique_ptr<Control> child);
    Form* form() const;                     // the form at the root, if any
    bool contains(const Control& c) const;  // c is this control or inside it

    // Own flags, and what they make of the control within its parents.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    // Shown on the screen: visible, and each parent visible and showing it
    // (a page control shows only its current page).
    bool showing() const;
    // Shown, and it and every parent enabled: a person can use it.
    bool usable() const;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);
    const std::string& color() const { return color_; }
    void setColor(std::string_view color);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setBounds(int left, int top, int width, int height);
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    Align align() const { return align_; }
    void setAlign(Align a);

    // Focus: only controls that accept it take it; tab order is per parent.
    virtual bool acceptsFocus() const { return false; }
    // Whether a click moves the focus here too (a button that the keyboard
    // reaches may leave it where it is, so a click on it runs no exit event).
    virtual bool focusOnClick() const { return acceptsFocus(); }
    bool canFocus() const { return acceptsFocus() && usable(); }
    bool focused() const;
    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int order);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool on);

    // Events raised by the form when the focus enters or leaves the control
    // (containers too: leaving a group box raises its exit).
    NotifyHandler onEnter, onExit;
    KeyDownHandler onKeyDown;
    KeyPressHandler onKeyPress;

    // What the user actions drive. Defaults refuse or do nothing.
    virtual bool clickable() const { return false; }
    virtual void click() {}  // as a click: raises the click event (also from code)
    virtual bool acceptsText() const { return false; }
    // A character that reached the control after the key-press event; the
    // control characters '\b', '\r' and 0x1b come through here too.
    virtual void typeChar(char32_t /*c*/) {}
    // Selects all and deletes it.
    virtual void clearText() {}
    // Ctrl+A: selects the whole text; false when the control has no text
    // to select now (the key then goes on, to a menu shortcut first).
    virtual bool selectAllText() { return false; }
    // A key that went down and was not swallowed; true when the control used it.
    virtual bool handleKey(KeyCode /*key*/, ShiftState /*shift*/) { return false; }

    // Focus hooks used by the form. writeEditor runs before the exit event
    // (a data-aware control writes its pending text to its field) and may
    // throw to keep the focus where it is.
    virtual void writeEditor() {}
    virtual void focusEntered() {}
    virtual void focusLeft() {}

    // Snapshot of the properties, as the driver's inspect reports them.
    virtual void describe(PropMap& out) const;

    // Whether this control shows the given child (a page control shows only
    // its current page).
    virtual bool showsChild(const Control& /*child*/) const { return true; }

  protected:
    // Tells the form's observers that a property changed.
    void changed(Property property);
    virtual void childAdopted(Control& /*child*/) {}
    void destroyChildren();

  private:
    std::string name_;
    Control* parent_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
    bool enabled_ = true, visible_ = true, readOnly_ = false, tabStop_ = true;
    std::string caption_, hint_, color_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int tabOrder_ = -1;  // -1: in the order of creation
    Align align_ = Align::None;
};

// Detaches an event handler for a scope and attaches it again at its end:
//   { SuspendHandler keep(rdgTipo.onClick); rdgTipo.setItemIndex(1); }
template <class Handler>
class SuspendHandler {
  public:
    explicit SuspendHandler(Handler& slot) : slot_(slot), saved_(std::move(slot)) {
        slot_ = nullptr;
    }
    ~SuspendHandler() { slot_ = std::move(saved_); }
    SuspendHandler(const SuspendHandler&) = delete;
    SuspendHandler& operator=(const SuspendHandler&) = delete;

  private:
    Handler& slot_;
    Handler saved_;
};

}  // namespace pedweb::ui
