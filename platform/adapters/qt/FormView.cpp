/*
 * Mirrors a tree of model controls as Qt widgets and keeps the two in step in both directions. The
 * constructor walks the tree, making one binding per control, and only then subscribes to the
 * form's notices; later changes arrive through those notices and refresh the binding concerned.
 * Input travels the other way: watched widgets pass their events to their binding, which runs
 * model actions through act(), and syncFocus() then moves Qt's focus to where the model's is. The
 * attached_ flag gates input and focus work, so detach() ends both while the widgets still exist.
 */
#include "FormView.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Appearance.h"
#include "ControlBinding.h"
#include "InputGate.h"
#include "ui/Form.h"

namespace pedweb::qtui {

FormView::FormView(ui::Form& form, InputGate& gate, QWidget* parent, LayoutMemory* memory)
    : QWidget(parent), form_(form), gate_(gate), memory_(memory) {
    setObjectName(qs(form.name()));
    rootLayout_ = new QVBoxLayout(this);
    rootLayout_->setContentsMargins(0, 0, 0, 0);
    rootLayout_->setSpacing(0);
    build(form, nullptr);
    // Subscribed after the tree is built, so a notice cannot reach a half-built set of bindings.
    form_.addObserver(this);
    setWindowTitle(qs(form.caption()));
}

FormView::~FormView() {
    detach();
    // The widgets go after the view's members; their last notices must not reach it.
    for (const QMetaObject::Connection& c : watchConnections_) QObject::disconnect(c);
    for (QObject* o : watched_.keys()) o->removeEventFilter(this);
}

void FormView::detach() {
    // The destructor calls this again after a screen was closed; by then the form may be gone, so
    // the second call must return before touching form_.
    if (!attached_) return;
    attached_ = false;
    form_.removeObserver(this);
    for (auto& [control, binding] : bindings_) binding->detach();
}

void FormView::build(ui::Control& control, ControlBinding* parent) {
    if (bindings_.count(&control)) return;
    std::unique_ptr<ControlBinding> made = makeBinding(*this, control);
    // A control without a binding ends the walk here, so its children get no widgets either.
    if (!made) return;
    ControlBinding& b = *made;
    // The map owns the binding through a pointer, so b stays valid when the recursion below adds
    // entries and the map rehashes.
    bindings_.emplace(&control, std::move(made));
    if (parent)
        parent->placeChild(b);
    else if (QWidget* body = b.widget())
        rootLayout_->addWidget(body, 1);
    // A widget its parent had no place for still belongs to the view.
    if (QWidget* w = b.widget(); w && !w->parentWidget()) {
        // Without a parent the widget would be a top-level window; the explicit hide keeps it from
        // appearing when the view is shown.
        w->setParent(this);
        w->hide();
    }
    b.refresh(Changes::all());
    for (const auto& child : control.children()) build(*child, &b);
}

ControlBinding* FormView::bindingOf(const ui::Control& control) const {
    auto it = bindings_.find(&control);
    return it == bindings_.end() ? nullptr : it->second.get();
}

QWidget* FormView::widgetOf(const ui::Control& control) const {
    ControlBinding* b = bindingOf(control);
    return b ? b->widget() : nullptr;
}

QMenuBar& FormView::menuBar() {
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        rootLayout_->setMenuBar(menuBar_);
    }
    return *menuBar_;
}

QSize FormView::sizeHint() const {
    // Both declared sizes must be positive; a form of 400 by 0 falls back to the layout's own
    // hint.
    if (form_.width() > 0 && form_.height() > 0) {
        LayoutScale scale = layoutScale();
        return QSize(scale.w(form_.width()), scale.h(form_.height())).expandedTo(minimumSizeHint());
    }
    return QWidget::sizeHint();
}

void FormView::watch(QObject& object, ControlBinding& binding) {
    watched_.insert(&object, &binding);
    object.installEventFilter(this);
    watchConnections_.push_back(QObject::connect(&object, &QObject::destroyed, this,
                                                 [this](QObject* gone) { watched_.remove(gone); }));
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
    if (!attached_) return false;
    ControlBinding* b = watched_.value(watched, nullptr);
    if (!b) return false;
    // Focus that syncFocus() sets comes from the model, so the binding must not take it for a
    // person's move. Returning false still lets the widget handle the event.
    if (event->type() == QEvent::FocusIn && settingFocus_) return false;
    return b->handleEvent(watched, event);
}

void FormView::act(const std::function<void()>& action) {
    if (!attached_) return;
    gate_.perform(action);
    // The zero timer waits for the event loop, and having the view as its context cancels it if
    // the view is destroyed first.
    QTimer::singleShot(0, this, [this] { syncFocus(); });
}

void FormView::actLater(std::function<void()> action) {
    QTimer::singleShot(0, this, [this, action = std::move(action)] {
        // The screen may have closed between the request and this turn of the event loop.
        if (attached_) act(action);
    });
}

void FormView::syncFocus() {
    if (!attached_) return;
    ui::Control* focused = form_.focusedControl();
    ControlBinding* b = focused ? bindingOf(*focused) : nullptr;
    QWidget* target = b ? b->focusWidget() : nullptr;
    if (!focused) {
        // No control has the model's focus: no widget of this screen has
        // Qt's (a window that is shown focuses its first widget by itself),
        // so that a click into any of them is the one that moves the focus.
        QWidget* qtFocus = QApplication::focusWidget();
        if (qtFocus && isAncestorOf(qtFocus)) {
            settingFocus_ = true;
            qtFocus->clearFocus();
            settingFocus_ = false;
        }
        return;
    }
    // A control without a focus widget, or with a disabled one, leaves Qt's focus where it is.
    if (!target || target->hasFocus() || !target->isEnabled()) return;
    settingFocus_ = true;
    target->setFocus(Qt::OtherFocusReason);
    settingFocus_ = false;
    // The model moves the focus for the keyboard (Tab, Enter, a handler):
    // the style shows it, on check boxes and radio buttons too.
    if (QWidget* window = target->window()) window->setAttribute(Qt::WA_KeyboardFocusChange);
    target->update();
}

void FormView::propertyChanged(ui::Control& control, ui::Property property) {
    if (&control == &form_) {
        if (property == P::Caption) setWindowTitle(qs(form_.caption()));
        if (windowNotice_ &&
            (property == P::Active || property == P::Window || property == P::Caption))
            windowNotice_(property);
    }
    // The form has a binding of its own, so its changes are refreshed here as well as reported
    // above.
    if (ControlBinding* b = bindingOf(control)) b->refresh(property);
}

void FormView::childAdded(ui::Control& parent, ui::Control& child) {
    if (ControlBinding* p = bindingOf(parent)) build(child, p);
}

void FormView::focusChanged(ui::Form&, ui::Control*, ui::Control*) {
    syncFocus();
}

}  // namespace pedweb::qtui
