#include "ui/PageControl.h"

#include <stdexcept>

namespace pedweb::ui {

void Page::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption());
}

std::vector<Page*> PageControl::pages() const {
    std::vector<Page*> out;
    for (auto& c : children())
        if (auto* p = dynamic_cast<Page*>(c.get())) out.push_back(p);
    return out;
}

int PageControl::activePageIndex() const {
    auto all = pages();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == active_) return static_cast<int>(i);
    return -1;
}

Page* PageControl::findPage(std::string_view name) const {
    for (Page* p : pages())
        if (p->name() == name) return p;
    return nullptr;
}

void PageControl::setActivePage(Page& page) {
    if (page.parent() != this)
        throw std::invalid_argument(page.name() + " não é página de " + name());
    if (active_ == &page) return;
    active_ = &page;
    changed(Property::Page);
}

bool PageControl::selectable(const Page& page) const {
    return page.parent() == this && page.visible() && page.enabled();
}

void PageControl::userSelect(Page& page) {
    if (active_ == &page) return;
    setActivePage(page);
    if (onChange) onChange(*this);
}

bool PageControl::showsChild(const Control& child) const {
    return !dynamic_cast<const Page*>(&child) || &child == active_;
}

void PageControl::childAdopted(Control& child) {
    if (!active_)
        if (auto* p = dynamic_cast<Page*>(&child)) active_ = p;
}

void PageControl::describe(PropMap& out) const {
    Control::describe(out);
    PropValue::List list;
    for (Page* p : pages()) {
        PropMap m;
        m.set("name", p->name())
            .set("caption", p->caption())
            .set("enabled", p->enabled())
            .set("visible", p->visible());
        list.emplace_back(m.take());
    }
    out.set("page", active_ ? PropValue(active_->name()) : PropValue())
        .set("pages", std::move(list));
}

}  // namespace pedweb::ui
