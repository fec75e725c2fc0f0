/*
 * Carries changes both ways between a model control and its widget. A reported property comes in
 * through refresh, which updates the widget and lays out its parent again where size or visibility
 * is concerned. Events of watched widgets come in through handleEvent, which turns keys, composed
 * text and focus into user actions that the view runs. Derived bindings create the widget, call
 * watch or makeContainer on it, and extend refresh and handleEvent, mostly falling back on the
 * versions here. makeBinding picks the derived class.
 */
#include "ControlBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "AlignLayout.h"
#include "Appearance.h"
#include "FormView.h"
#include "KeyMap.h"
#include "ui/Actions.h"
#include "ui/Form.h"

namespace pedweb::qtui {

// Only the references are stored: the derived class has not made its widget yet, so nothing here
// may call widget().
ControlBinding::ControlBinding(FormView& view, ui::Control& control)
    : view_(view), control_(control) {}

ControlBinding::~ControlBinding() = default;

void ControlBinding::makeContainer(QWidget& area) {
    layout_ = new AlignLayout(control_, &area);
}

// Does nothing for a child without a widget or when makeContainer was never called.
void ControlBinding::placeChild(ControlBinding& child) {
    QWidget* w = child.widget();
    if (!w || !layout_) return;
    layout_->addControl(w, child.control());
}

// A widget not yet placed has no parent layout, and then there is nothing to do.
void ControlBinding::relayoutParent() const {
    QWidget* w = widget();
    if (!w || !w->parentWidget() || !w->parentWidget()->layout()) return;
    w->parentWidget()->layout()->invalidate();
    w->parentWidget()->updateGeometry();
}

void ControlBinding::refresh(Changes changes) {
    QWidget* w = widget();
    if (!w) return;
    if (changes.touches(P::Enabled)) w->setEnabled(control_.enabled());
    if (changes.touches(P::Visible)) {
        w->setVisible(control_.visible());
        // A control that appears or goes changes the room left for its neighbours.
        relayoutParent();
    }
    if (changes.touches(P::Hint)) w->setToolTip(qs(control_.hint()));
    if (changes.touches(P::Color)) applyColor(*w, control_.color(), colorRole());
    if (changes.touches(P::Bounds, P::Align)) {
        // A width or height of zero or less leaves the widget's size alone; otherwise the model's
        // units are scaled to the screen's.
        if (control_.width() > 0 && control_.height() > 0) {
            LayoutScale scale = layoutScale();
            w->resize(scale.w(control_.width()), scale.h(control_.height()));
        }
        relayoutParent();
    }
}

void ControlBinding::watch(QObject& object) {
    view_.watch(object, *this);
}

bool ControlBinding::menuShortcut(const QKeyEvent& event) const {
    KeyInput in = translateKey(event);
    return in.stroke && ui::isMenuShortcut(control_, *in.stroke);
}

// Tries paste, then Space as a click, then the translated key. The order matters: translated
// first, Space would reach a button as a key or text instead of pressing it.
bool ControlBinding::routeKey(QKeyEvent& event) {
    ui::Control* c = &control_;
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool paste = event.matches(QKeySequence::Paste) && !menuShortcut(event);
    if (paste && c->acceptsText()) {
        // simplified() trims the ends and turns line breaks and runs of blanks into single spaces,
        // so a copied "12\n34 " is typed as "12 34". An empty result types nothing, but the key is
        // still used up.
        std::string text = QApplication::clipboard()->text().simplified().toStdString();
        if (!text.empty()) view_.act([c, text] { ui::typeText(*c, text); });
        return true;
    }
    if (event.key() == Qt::Key_Space && plain && c->clickable()) {
        view_.act([c] { ui::click(*c); });
        return true;
    }
    KeyInput in = translateKey(event);
    if (in.text)
        view_.act([c, text = *in.text] { ui::typeText(*c, text); });
    else if (in.stroke)
        view_.act([c, stroke = *in.stroke] { ui::pressKey(*c, stroke); });
    return true;  // the widget never edits on its own
}

bool ControlBinding::handleEvent(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            // A control that takes no focus leaves the key to Qt.
            if (!control_.acceptsFocus()) return false;
            return routeKey(*static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn: {
            auto* fe = static_cast<QFocusEvent*>(event);
            if (fe->reason() == Qt::MouseFocusReason) {
                // The model's focus follows later, once Qt has finished moving its own. Controls
                // whose click already moves it are skipped.
                if (!clickActs() && control_.acceptsFocus())
                    view_.actLater([c = &control_] { ui::focus(*c); });
            } else if (!view_.settingFocus()) {
                // Qt moved its focus by itself (a window was activated and
                // focused its first widget, a menu closed): back to the
                // control that has the model's, so that a click is what
                // moves it.
                QTimer::singleShot(0, &view_, [v = &view_] { v->syncFocus(); });
            }
            return false;
        }
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            // Text still being composed is used up without effect; only what the input method
            // commits is typed, such as the "é" made from a dead accent and an e.
            if (!control_.acceptsText() || im->commitString().isEmpty()) return true;
            std::string text = im->commitString().toStdString();
            view_.act([c = &control_, text] { ui::typeText(*c, text); });
            return true;
        }
        default:
            return false;
    }
}

std::unique_ptr<ControlBinding> makeBinding(FormView& view, ui::Control& control) {
    using Maker = std::unique_ptr<ControlBinding> (*)(FormView&, ui::Control&);
    // The first maker that returns a binding wins, so a family's place in this list decides for a
    // control that more than one would accept.
    for (Maker make : {makeMenuBinding, makeGridBinding, makePageBinding, makeEditBinding,
                       makeChoiceBinding, makeButtonBinding, makeContainerBinding})
        if (auto b = make(view, control)) return b;
    return nullptr;
}

}  // namespace pedweb::qtui
