#include "ui/PageMenuItem.h"

#include <vector>

#include "ui/Form.h"
#include "ui/PageControl.h"

namespace pedweb::ui {

namespace {

// The pages from the outermost down to page.
std::vector<Page*> pagesOnTheWay(Page& page) {
    std::vector<Page*> way;
    for (Control* c = &page; c; c = c->parent())
        if (auto* p = dynamic_cast<Page*>(c)) way.insert(way.begin(), p);
    return way;
}

PageControl& pagesOf(Page& page) { return static_cast<PageControl&>(*page.parent()); }

}  // namespace

PageMenuItem::PageMenuItem(std::string name, Page& page)
    : MenuItem(std::move(name)), page_(page), form_(page.form()) {
    if (form_) form_->addObserver(this);
    setEnabled(reachable());
}

PageMenuItem::~PageMenuItem() {
    if (form_) form_->removeObserver(this);
}

bool PageMenuItem::reachable() const {
    for (Page* p : pagesOnTheWay(page_))
        if (!pagesOf(*p).selectable(*p)) return false;
    return true;
}

void PageMenuItem::propertyChanged(Control& control, Property property) {
    if ((property == Property::Enabled || property == Property::Visible) &&
        control.contains(page_))
        setEnabled(reachable());
}

void PageMenuItem::click() {
    if (!reachable()) return;
    const std::vector<Page*> way = pagesOnTheWay(page_);
    std::size_t first = 0;
    while (first < way.size() && pagesOf(*way[first]).activePage() == way[first]) ++first;
    if (first < way.size()) {
        for (std::size_t i = way.size() - 1; i > first; --i) pagesOf(*way[i]).setActivePage(*way[i]);
        pagesOf(*way[first]).userSelect(*way[first]);
    }
    MenuItem::click();
    if (!form_) return;
    for (Control* c : form_->tabSequence())
        if (page_.contains(*c)) {
            form_->setFocus(*c);
            return;
        }
    form_->setFocus(pagesOf(page_));
}

}  // namespace pedweb::ui
