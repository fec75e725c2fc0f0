// Buttons, toolbar and lookup buttons, and the record navigator. Toolbar,
// lookup and navigator buttons never take Qt's focus from a click, as they
// never take the model's: clicking Confirm leaves the focused edit as it
// is. One that the keyboard reaches takes it from Tab, as the model does,
// and its keys go to the model (Space, Enter press it).
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/DataControls.h"

namespace pedweb::qtui {

namespace {

// Shows a toolbar or lookup button as an icon-only QToolButton. A mouse click arrives through Qt's
// clicked signal, a key through the watch; both end in ui::click or a model keystroke, run by the
// view.
class ToolButtonBinding : public ControlBinding {
  public:
    ToolButtonBinding(FormView& view, ui::ToolbarButton& button)
        : ControlBinding(view, button), button_(button) {
        tool_ = new QToolButton;
        tool_->setObjectName(qs(button.name()));
        // acceptsFocus is asked in the constructor only; the focus policy and the watch below rest
        // on the same answer.
        tool_->setFocusPolicy(button.acceptsFocus() ? Qt::TabFocus : Qt::NoFocus);
        tool_->setIconSize({20, 20});
        // With the watch, a key press goes to routeKey and is used up there, so Space cannot also
        // press the Qt button and run the action twice.
        if (button.acceptsFocus()) watch(*tool_);
        // The action handed to the view holds the model's button, not this binding.
        QObject::connect(tool_, &QToolButton::clicked, tool_,
                         [this] { this->view().act([b = &button_] { ui::click(*b); }); });
    }
    QWidget* widget() const override { return tool_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Glyph)) tool_->setIcon(glyphIcon(button_.glyph()));
        if (changes.touches(P::Enabled)) fadeWhenDisabled(*tool_, button_.enabled());
        if (changes.touches(P::Flat)) tool_->setAutoRaise(button_.flat());
        if (changes.touches(P::Hint, P::Caption)) {
            // This has to follow the base refresh, which sets the tooltip to the hint alone. With
            // an empty hint and the caption "Confirmar", the base leaves no tooltip and this line
            // puts "Confirmar" there. The button shows no text, so the same words serve as its
            // accessible name.
            QString tip = qs(button_.hint().empty() ? button_.caption() : button_.hint());
            tool_->setToolTip(tip);
            tool_->setAccessibleName(tip);
        }
    }

  private:
    ui::ToolbarButton& button_;
    QToolButton* tool_;
};

// Shows a push button that, unlike the toolbar ones, may take the focus from a click. Qt's clicked
// signal is not connected: handleEvent uses up the press and the release and runs ui::click
// itself.
class PushButtonBinding : public ControlBinding {
  public:
    PushButtonBinding(FormView& view, ui::Button& button)
        : ControlBinding(view, button), button_(button) {
        push_ = new QPushButton;
        push_->setObjectName(qs(button.name()));
        push_->setFocusPolicy(Qt::StrongFocus);
        watch(*push_);
    }
    QWidget* widget() const override { return push_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Caption)) push_->setText(qs(button_.caption()));
    }

  protected:
    // Keeps the base from queuing a ui::focus when the mouse brings the focus here; the click
    // moves it.
    bool clickActs() const override { return true; }
    bool handleEvent(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only a left release inside the button counts, so dragging off before letting go
            // cancels. On a button 80 wide, x = 79 is inside and x = 80 is not.
            if (me->button() == Qt::LeftButton && push_->rect().contains(me->position().toPoint()))
                this->view().act([b = &button_] { ui::click(*b); });
            // QPushButton never sees the release, so the sunken look must be undone by hand, also
            // when the click was cancelled.
            push_->setDown(false);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            push_->setDown(true);
            return true;
        }
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    ui::Button& button_;
    QPushButton* push_;
};

// Shows one model control as a row of four tool buttons. They are not watched and take no focus;
// each click signal carries its own NavButton to ui::navigate.
class NavigatorBinding : public ControlBinding {
  public:
    NavigatorBinding(FormView& view, ui::Navigator& nav) : ControlBinding(view, nav), nav_(nav) {
        bar_ = new QWidget;
        bar_->setObjectName(qs(nav.name()));
        auto* row = new QHBoxLayout(bar_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        // The two flags choose the icon: forward gives the direction and toEnd tells a jump to the
        // end from a single step, so Next is true, false and First is false, true.
        struct Look {
            ui::NavButton button;
            bool forward, toEnd;
            const char* tip;
        };
        for (Look look : {Look{ui::NavButton::First, false, true, "Primeiro"},
                          Look{ui::NavButton::Prior, false, false, "Anterior"},
                          Look{ui::NavButton::Next, true, false, "Próximo"},
                          Look{ui::NavButton::Last, true, true, "Último"}}) {
            auto* b = new QToolButton(bar_);
            b->setObjectName(qs(nav.name() + "_" + std::string(ui::navButtonName(look.button))));
            b->setFocusPolicy(Qt::NoFocus);
            b->setIcon(navigatorIcon(look.forward, look.toEnd));
            b->setToolTip(QString::fromUtf8(look.tip));
            b->setAutoRaise(true);
            row->addWidget(b);
            // The NavButton is copied into the lambda, because look is gone once the loop moves
            // on.
            QObject::connect(b, &QToolButton::clicked, b, [this, which = look.button] {
                this->view().act([n = &nav_, which] { ui::navigate(*n, which); });
            });
            buttons_.emplace_back(look.button, b);
        }
    }
    QWidget* widget() const override { return bar_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        // All four states are read again on every refresh, whatever property changed, so a move to
        // another record needs no property of its own for each button.
        for (auto& [which, b] : buttons_) {
            b->setEnabled(nav_.buttonEnabled(which));
            fadeWhenDisabled(*b, nav_.buttonEnabled(which));
        }
    }

  private:
    ui::Navigator& nav_;
    QWidget* bar_;
    std::vector<std::pair<ui::NavButton, QToolButton*>> buttons_;
};

}  // namespace

// The first cast that fits decides. Null means the control belongs to another family, and
// makeBinding goes on to the next maker.
std::unique_ptr<ControlBinding> makeButtonBinding(FormView& view, ui::Control& control) {
    if (auto* tool = dynamic_cast<ui::ToolbarButton*>(&control))
        return std::make_unique<ToolButtonBinding>(view, *tool);
    if (auto* push = dynamic_cast<ui::Button*>(&control))
        return std::make_unique<PushButtonBinding>(view, *push);
    if (auto* nav = dynamic_cast<ui::Navigator*>(&control))
        return std::make_unique<NavigatorBinding>(view, *nav);
    return nullptr;
}

}  // namespace pedweb::qtui
