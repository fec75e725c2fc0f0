// Page controls as tab widgets. A click on a tab is the user's page
// selection of the model (ui::selectPage), which may refuse it; the tab
// shown is always the model's current page.
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "ui/Actions.h"
#include "ui/PageControl.h"

namespace pedweb::qtui {

namespace {

class PageControlBinding;

class PageBinding : public ControlBinding {
  public:
    PageBinding(FormView& view, ui::Page& page, PageControlBinding* owner)
        : ControlBinding(view, page), owner_(owner) {
        area_ = new QWidget;
        area_->setObjectName(qs(page.name()));
        makeContainer(*area_);
    }
    QWidget* widget() const override { return area_; }
    // The tab widget shows and hides pages; caption, enabled and visible are tabs.
    void refresh(Changes changes) override;

  private:
    QWidget* area_;
    PageControlBinding* owner_;
};

class PageControlBinding : public ControlBinding {
  public:
    PageControlBinding(FormView& view, ui::PageControl& pages)
        : ControlBinding(view, pages), pages_(pages) {
        tabs_ = new QTabWidget;
        tabs_->setObjectName(qs(pages.name()));
        tabs_->setFocusPolicy(Qt::StrongFocus);
        tabs_->tabBar()->setFocusPolicy(Qt::StrongFocus);
        watch(*tabs_->tabBar());
    }
    QWidget* widget() const override { return tabs_; }
    QWidget* focusWidget() const override { return tabs_->tabBar(); }

    void placeChild(ControlBinding& child) override {
        auto* page = dynamic_cast<ui::Page*>(&child.control());
        if (!page || !child.widget()) return;
        pages_list_.push_back(page);
        tabs_->addTab(child.widget(), QString());
        syncTabs();
    }

    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Page)) syncTabs();
    }

    void syncTabs() {
        for (int i = 0; i < static_cast<int>(pages_list_.size()); ++i) {
            ui::Page* p = pages_list_[static_cast<std::size_t>(i)];
            QString caption = qs(p->caption());
            caption.replace("&&", QString(QChar(0x1))).remove('&').replace(QChar(0x1), "&&");
            tabs_->setTabText(i, caption);
            tabs_->setTabEnabled(i, p->enabled());
            tabs_->setTabVisible(i, p->visible());
            tabs_->widget(i)->setEnabled(p->enabled());
        }
        if (ui::Page* active = pages_.activePage()) {
            for (int i = 0; i < static_cast<int>(pages_list_.size()); ++i)
                if (pages_list_[static_cast<std::size_t>(i)] == active) tabs_->setCurrentIndex(i);
        }
    }

  protected:
    bool clickActs() const override { return true; }

    bool handleEvent(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) return true;
            int index = tabs_->tabBar()->tabAt(me->position().toPoint());
            if (index < 0 || index >= static_cast<int>(pages_list_.size())) return true;
            ui::Page* page = pages_list_[static_cast<std::size_t>(index)];
            this->view().act([this, page] { ui::selectPage(pages_, page->name()); });
            syncTabs();
            return true;
        }
        if (event->type() == QEvent::Wheel) return true;  // the wheel does not flip pages
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    QTabWidget* tabs_;
    ui::PageControl& pages_;
    std::vector<ui::Page*> pages_list_;
};

void PageBinding::refresh(Changes changes) {
    if (changes.touches(P::Color))
        applyColor(*area_, control().color(), QPalette::Window);
    if (owner_ && changes.touches(P::Caption, P::Enabled, P::Visible))
        owner_->syncTabs();
}

}  // namespace

std::unique_ptr<ControlBinding> makePageBinding(FormView& view, ui::Control& control) {
    if (auto* pages = dynamic_cast<ui::PageControl*>(&control))
        return std::make_unique<PageControlBinding>(view, *pages);
    if (auto* page = dynamic_cast<ui::Page*>(&control)) {
        auto* owner = page->parent()
                          ? dynamic_cast<PageControlBinding*>(view.bindingOf(*page->parent()))
                          : nullptr;
        return std::make_unique<PageBinding>(view, *page, owner);
    }
    return nullptr;
}

}  // namespace pedweb::qtui
