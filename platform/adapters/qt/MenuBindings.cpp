// The form's main menu as the menu bar of its window. Entries carry their
// shortcut as text only: the key itself reaches the focused control and the
// model gives it to the entry first (ui::pressKey), exactly as the driver's
// key does, so a disabled entry lets the key through to the control.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "ui/Actions.h"
#include "ui/Menus.h"

namespace pedweb::qtui {

namespace {

class MenuItemBinding : public ControlBinding {
  public:
    MenuItemBinding(FormView& view, ui::MenuItem& item, bool topLevel)
        : ControlBinding(view, item), item_(item) {
        action_ = new QAction(&view);
        action_->setObjectName(qs(item.name()));
        action_->setSeparator(item.separator());
        if (topLevel) ensureMenu();
        QObject::connect(action_, &QAction::triggered, action_, [this] {
            action_->setChecked(item_.checked());
            if (menu_) return;
            this->view().act([i = &item_] { ui::click(*i); });
        });
    }
    QWidget* widget() const override { return nullptr; }
    QAction* action() const { return action_; }

    void placeChild(ControlBinding& child) override {
        auto* entry = dynamic_cast<MenuItemBinding*>(&child);
        if (!entry) return;
        ensureMenu()->addAction(entry->action());
    }

    void refresh(Changes changes) override {
        if (changes.touches(P::Caption, P::Shortcut)) {
            // A separator is a line: its caption ("-") is not drawn as text.
            action_->setSeparator(item_.separator());
            QString text = item_.separator() ? QString() : qs(item_.caption());
            if (!text.isEmpty() && !item_.shortcut().empty()) text += '\t' + qs(item_.shortcut());
            action_->setText(text);
        }
        if (changes.touches(P::Enabled)) action_->setEnabled(item_.enabled());
        if (changes.touches(P::Visible)) action_->setVisible(item_.visible());
        if (changes.touches(P::Hint)) action_->setStatusTip(qs(item_.hint()));
        if (changes.touches(P::Checked)) {
            // Only entries that ever carry a check mark show the box for it.
            if (item_.checked()) action_->setCheckable(true);
            action_->setChecked(item_.checked());
        }
    }

  private:
    QMenu* ensureMenu() {
        if (!menu_) {
            menu_ = new QMenu(&view());
            action_->setMenu(menu_);
        }
        return menu_;
    }

    ui::MenuItem& item_;
    QAction* action_;
    QMenu* menu_ = nullptr;
};

class MenuBarBinding : public ControlBinding {
  public:
    MenuBarBinding(FormView& view, ui::Menu& menu) : ControlBinding(view, menu) {}
    QWidget* widget() const override { return nullptr; }
    void placeChild(ControlBinding& child) override {
        if (auto* entry = dynamic_cast<MenuItemBinding*>(&child))
            view().menuBar().addAction(entry->action());
    }
    void refresh(Changes changes) override {
        if (changes.touches(P::Visible))
            view().menuBar().setVisible(control().visible());
    }
};

}  // namespace

std::unique_ptr<ControlBinding> makeMenuBinding(FormView& view, ui::Control& control) {
    if (auto* menu = dynamic_cast<ui::Menu*>(&control))
        return std::make_unique<MenuBarBinding>(view, *menu);
    if (auto* item = dynamic_cast<ui::MenuItem*>(&control)) {
        bool topLevel = item->parent() && dynamic_cast<ui::Menu*>(item->parent());
        return std::make_unique<MenuItemBinding>(view, *item, topLevel);
    }
    return nullptr;
}

}  // namespace pedweb::qtui
