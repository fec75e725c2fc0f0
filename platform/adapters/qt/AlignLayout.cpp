#include "AlignLayout.h"

#include <QWidget>
#include <algorithm>

#include "Appearance.h"
#include "ui/Control.h"

namespace pedweb::qtui {

using ui::Align;

AlignLayout::AlignLayout(const ui::Control& owner, QWidget* parent)
    : QLayout(parent), owner_(owner) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AlignLayout::~AlignLayout() {
    for (Item& i : items_) delete i.item;  // layout items are the layout's to delete
}

void AlignLayout::addControl(QWidget* widget, const ui::Control& control) {
    addChildWidget(widget);
    items_.push_back({new QWidgetItem(widget), &control});
    invalidate();
}

void AlignLayout::addItem(QLayoutItem* item) {
    items_.push_back({item, nullptr});
}

QLayoutItem* AlignLayout::itemAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].item;
}

QLayoutItem* AlignLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
    items_.erase(items_.begin() + index);
    return item;
}

void AlignLayout::setExtent(const ui::Control& control, int extent) {
    extents_[&control] = std::max(extent, 8);
    invalidate();
}

int AlignLayout::extentOf(const ui::Control& control) const {
    if (auto it = extents_.find(&control); it != extents_.end()) return it->second;
    Align a = control.align();
    LayoutScale scale = layoutScale();
    return a == Align::Left || a == Align::Right ? scale.w(control.width())
                                                 : scale.h(control.height());
}

std::vector<const AlignLayout::Item*> AlignLayout::docked(int align) const {
    std::vector<const Item*> out;
    for (const Item& i : items_) {
        Align a = i.control ? i.control->align() : Align::Client;
        if (static_cast<int>(a) == align && !i.item->isEmpty()) out.push_back(&i);
    }
    if (align == static_cast<int>(Align::Right) || align == static_cast<int>(Align::Bottom))
        std::reverse(out.begin(), out.end());
    return out;
}

const ui::Control* AlignLayout::outerNeighbour(const ui::Control& splitter) const {
    auto edge = docked(static_cast<int>(splitter.align()));
    for (std::size_t k = 0; k < edge.size(); ++k)
        if (edge[k]->control == &splitter) return k > 0 ? edge[k - 1]->control : nullptr;
    return nullptr;
}

QSize AlignLayout::sizeHint() const {
    LayoutScale scale = layoutScale();
    QSize declared(scale.w(owner_.width()), scale.h(owner_.height()));
    return declared.expandedTo(minimumSize());
}

QRect AlignLayout::placeOf(const ui::Control& c, const QRect& area) {
    LayoutScale scale = layoutScale();
    return {area.left() + scale.w(c.left()), area.top() + scale.h(c.top()),
            std::max(scale.w(c.width()), 1), std::max(scale.h(c.height()), 1)};
}

QSize AlignLayout::minimumSize() const {
    int freeW = 0, freeH = 0, dockW = 0, dockH = 0, clientW = 0, clientH = 0;
    for (const Item& i : items_) {
        if (i.item->isEmpty()) continue;
        if (!i.control) continue;
        switch (i.control->align()) {
            case Align::None: {
                QRect at = placeOf(*i.control, {});
                freeW = std::max(freeW, at.right() + 1);
                freeH = std::max(freeH, at.bottom() + 1);
                break;
            }
            case Align::Top:
            case Align::Bottom:
                dockH += extentOf(*i.control);
                break;
            case Align::Left:
            case Align::Right:
                dockW += extentOf(*i.control);
                break;
            case Align::Client:
                clientW = i.item->minimumSize().width();
                clientH = i.item->minimumSize().height();
                break;
        }
    }
    return {std::max(freeW, dockW + clientW), std::max(freeH, dockH + clientH)};
}

void AlignLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QRect rest = rect;
    for (const Item* i : docked(static_cast<int>(Align::Top))) {
        int h = std::min(extentOf(*i->control), rest.height());
        i->item->setGeometry({rest.left(), rest.top(), rest.width(), h});
        rest.setTop(rest.top() + h);
    }
    for (const Item* i : docked(static_cast<int>(Align::Bottom))) {
        int h = std::min(extentOf(*i->control), rest.height());
        i->item->setGeometry({rest.left(), rest.bottom() + 1 - h, rest.width(), h});
        rest.setBottom(rest.bottom() - h);
    }
    for (const Item* i : docked(static_cast<int>(Align::Left))) {
        int w = std::min(extentOf(*i->control), rest.width());
        i->item->setGeometry({rest.left(), rest.top(), w, rest.height()});
        rest.setLeft(rest.left() + w);
    }
    for (const Item* i : docked(static_cast<int>(Align::Right))) {
        int w = std::min(extentOf(*i->control), rest.width());
        i->item->setGeometry({rest.right() + 1 - w, rest.top(), w, rest.height()});
        rest.setRight(rest.right() - w);
    }
    for (const Item* i : docked(static_cast<int>(Align::Client))) i->item->setGeometry(rest);
    const QRect origin = fromCorner_ && parentWidget() ? parentWidget()->rect() : rect;
    for (const Item& i : items_) {
        if (!i.control || i.control->align() != Align::None || i.item->isEmpty()) continue;
        i.item->setGeometry(placeOf(*i.control, origin));
    }
}

}  // namespace pedweb::qtui
