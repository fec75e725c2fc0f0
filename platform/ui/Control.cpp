/*
 * Keeps the control tree and the flags common to its controls, and reports changes to the form at
 * the root. The form is found by walking up the parents at each call, so a control outside a form
 * works but notifies nobody. Adopting a subtree registers it with the form, and destroying a
 * control unregisters it. Whether a person can use a control is worked out from its ancestors on
 * demand and never stored.
 */
#include "ui/Control.h"

#include "ui/Form.h"

namespace pedweb::ui {

Control::Control(std::string name) : name_(std::move(name)), color_(colors::BtnFace) {}

Control::~Control() {
    // Children go first, while their parent links still lead up to the form they must unregister
    // from. If this is the form itself, its Form part is already gone here, so form() gives null.
    destroyChildren();
    if (Form* f = form(); f && f != this) f->unregisterControl(*this);
}

void Control::destroyChildren() {
    while (!children_.empty()) children_.pop_back();
}

// The child must not be null. Its parent is set before form() is asked for, and the whole subtree
// is registered before the hook and the observers hear of it. Without a form at the root,
// registration waits until this tree is itself adopted under one.
Control& Control::adopt(std::unique_ptr<Control> child) {
    Control& ref = *child;
    child->parent_ = this;
    children_.push_back(std::move(child));
    if (Form* f = form()) {
        // the child may arrive with a subtree of its own
        std::vector<Control*> pending{&ref};
        while (!pending.empty()) {
            Control* c = pending.back();
            pending.pop_back();
            f->registerControl(*c);
            for (auto& grand : c->children_) pending.push_back(grand.get());
        }
    }
    childAdopted(ref);
    if (Form* f = form()) f->notifyChildAdded(*this, ref);
    return ref;
}

Form* Control::form() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<Form*>(const_cast<Control*>(c));
}

bool Control::contains(const Control& c) const {
    for (const Control* p = &c; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed(Property::Enabled);
}

void Control::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed(Property::Visible);
}

bool Control::showing() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        // Each step asks the parent about its direct child on the path, so a control deep inside a
        // hidden page is not showing even though its own flag is set.
        if (c->parent_ && !c->parent_->showsChild(*c)) return false;
    }
    return true;
}

bool Control::usable() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return showing();
}

void Control::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed(Property::Caption);
}

void Control::setHint(std::string hint) {
    if (hint_ == hint) return;
    hint_ = std::move(hint);
    changed(Property::Hint);
}

void Control::setColor(std::string_view color) {
    if (color_ == color) return;
    color_ = std::string(color);
    changed(Property::Color);
}

void Control::setReadOnly(bool on) {
    if (readOnly_ == on) return;
    readOnly_ = on;
    changed(Property::ReadOnly);
}

void Control::setBounds(int left, int top, int width, int height) {
    // The four values change together and give one notification; setLeft and the like come through
    // here with the other three unchanged.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Property::Bounds);
}

void Control::setAlign(Align a) {
    if (align_ == a) return;
    align_ = a;
    changed(Property::Align);
}

bool Control::focused() const {
    Form* f = form();
    return f && f->focusedControl() == this;
}

void Control::setTabOrder(int order) {
    if (tabOrder_ == order) return;
    tabOrder_ = order;
    changed(Property::TabOrder);
}

void Control::setTabStop(bool on) {
    if (tabStop_ == on) return;
    tabStop_ = on;
    changed(Property::TabStop);
}

void Control::changed(Property property) {
    if (Form* f = form()) f->notifyProperty(*this, property);
}

// Overrides call this first and then add their own entries.
void Control::describe(PropMap& out) const {
    out.set("name", name_)
        .set("kind", kind())
        .set("enabled", enabled_)
        .set("visible", visible_)
        .set("usable", usable())
        .set("focused", focused())
        .set("hint", hint_)
        .set("color", color_);
    if (acceptsFocus()) out.set("tabstop", tabStop_);
    out.set("left", left_).set("top", top_).set("width", width_).set("height", height_);
}

}  // namespace pedweb::ui
