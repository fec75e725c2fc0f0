// Check boxes, radio buttons and radio groups. Qt never toggles them by
// itself: a click is the model's click (ui::click, ui::selectIndex), which
// moves the focus, changes the state and raises the click event; the state
// shown is the model's.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "ui/Actions.h"
#include "ui/Choices.h"

namespace pedweb::qtui {

namespace {

// Removes the accelerator marks but keeps a doubled one doubled, since Qt's captions draw "&&" as
// a single '&'. The pairs are parked as U+0001 first, or removing '&' would take them too: "&Pai
// && filho" becomes "Pai && filho" and is shown as "Pai & filho".
QString plainCaption(const std::string& caption) {
    QString t = qs(caption);
    return t.replace("&&", QString(QChar(0x1))).remove('&').replace(QChar(0x1), "&&");
}

// True for the release of a left click inside the widget; presses are eaten.
bool isClick(QWidget& w, QEvent* event, bool& eat) {
    // The result says that a click is complete; eat says that the event must not reach Qt. An
    // event that is no press or release of the mouse leaves both false.
    eat = false;
    // The second press of a double click is eaten as well, or Qt would take it as the start of a
    // toggle of its own.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        eat = true;
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    eat = true;
    auto* me = static_cast<QMouseEvent*>(event);
    // A release outside the widget or of another button is eaten without being a click.
    return me->button() == Qt::LeftButton && w.rect().contains(me->position().toPoint());
}

// One binding serves check boxes and single radio buttons. The model type must offer name, caption
// and checked, and be accepted by ui::click.
template <class Button, class Model>
class TwoStateBinding : public ControlBinding {
  public:
    TwoStateBinding(FormView& view, Model& model) : ControlBinding(view, model), model_(model) {
        button_ = new Button;
        button_->setObjectName(qs(model.name()));
        // Radio buttons with the same parent exclude each other in Qt by default: checking one
        // would clear its siblings, and the checked one could not be cleared by setChecked(false).
        // Switched off, each shows just what its model says.
        button_->setAutoExclusive(false);
        button_->setFocusPolicy(Qt::StrongFocus);
        watch(*button_);
    }
    QWidget* widget() const override { return button_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Caption))
            button_->setText(plainCaption(model_.caption()));
        if (changes.touches(P::Checked)) button_->setChecked(model_.checked());
    }

  protected:
    bool clickActs() const override { return true; }
    bool handleEvent(QObject* watched, QEvent* event) override {
        bool eat = false;
        if (isClick(*button_, event, eat)) {
            this->view().act([c = &model_] { ui::click(*c); });
            // The model may have kept its state through the click, so the mark is set from it
            // again rather than assumed to have flipped.
            button_->setChecked(model_.checked());
        }
        if (eat) return true;
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    Model& model_;
    Button* button_;
};

// Shows the group as a box holding one QRadioButton for each item. A button's position in items_
// is the item's index in the model, which both clicks and syncChecks rely on.
class RadioGroupBinding : public ControlBinding {
  public:
    RadioGroupBinding(FormView& view, ui::RadioGroup& group)
        : ControlBinding(view, group), group_(group) {
        box_ = new QGroupBox;
        box_->setObjectName(qs(group.name()));
        box_->setFocusPolicy(Qt::StrongFocus);
        grid_ = new QGridLayout(box_);
        grid_->setContentsMargins(8, 2, 8, 2);
        watch(*box_);
    }
    QWidget* widget() const override { return box_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Caption)) box_->setTitle(plainCaption(group_.caption()));
        if (changes.touches(P::Items, P::Columns)) rebuild();
        if (changes.touches(P::Index, P::Items)) syncChecks();
    }

  protected:
    bool clickActs() const override { return true; }
    bool handleEvent(QObject* watched, QEvent* event) override {
        // The box and its buttons are all watched by this binding, so the watched object tells
        // which item was hit; the box itself falls through to the base.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (watched != items_[i]) continue;
            bool eat = false;
            if (isClick(*items_[i], event, eat)) {
                this->view().act([g = &group_, i] { ui::selectIndex(*g, static_cast<int>(i)); });
                syncChecks();
            }
            if (eat) return true;
            // Keys and focus are the group's business even when they arrive at an item. What else
            // is not eaten, such as painting, goes on to Qt.
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn)
                return ControlBinding::handleEvent(watched, event);
            return false;
        }
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    // Deleting a button also takes it out of the grid. items_ is emptied at once, as handleEvent
    // and syncChecks would otherwise use dead pointers.
    void rebuild() {
        for (QRadioButton* b : items_) delete b;
        items_.clear();
        // A column count of zero or less is taken as 1, which keeps the division below valid.
        const int columns = std::max(group_.columns(), 1);
        const auto& items = group_.items();
        // Rounds up, so that a part-filled column still has its rows: 5 items in 2 columns give (5
        // + 2 - 1) / 2 = 3 rows.
        const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* b = new QRadioButton(plainCaption(items[i]), box_);
            b->setAutoExclusive(false);
            b->setFocusPolicy(Qt::NoFocus);  // the group takes the focus
            const int k = static_cast<int>(i);
            // Items run down a column before the next one starts. With 3 rows, item 2 sits at row
            // 2, column 0 and item 3 at row 0, column 1.
            grid_->addWidget(b, k % std::max(rows, 1), k / std::max(rows, 1));
            watch(*b);
            items_.push_back(b);
        }
    }
    // At most one button matches the index; an index of -1 matches none and leaves the whole group
    // unchecked.
    void syncChecks() {
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i]->setChecked(static_cast<int>(i) == group_.itemIndex());
    }

    ui::RadioGroup& group_;
    QGroupBox* box_;
    QGridLayout* grid_;
    std::vector<QRadioButton*> items_;
};

}  // namespace

// Null passes the control on to the next family in makeBinding.
std::unique_ptr<ControlBinding> makeChoiceBinding(FormView& view, ui::Control& control) {
    if (auto* check = dynamic_cast<ui::CheckBox*>(&control))
        return std::make_unique<TwoStateBinding<QCheckBox, ui::CheckBox>>(view, *check);
    if (auto* radio = dynamic_cast<ui::RadioButton*>(&control))
        return std::make_unique<TwoStateBinding<QRadioButton, ui::RadioButton>>(view, *radio);
    if (auto* group = dynamic_cast<ui::RadioGroup*>(&control))
        return std::make_unique<RadioGroupBinding>(view, *group);
    return nullptr;
}

}  // namespace pedweb::qtui
