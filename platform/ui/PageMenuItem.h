#pragma once
// A menu entry that shows a page, for the keyboard: what clicking its tabs
// does, in one step. The page and every page on the way to it become
// current; only the change event of the outermost page control whose page
// changes runs (its routine reads for the sub-pages as they now are, so a
// list is read once), and the keyboard lands on the page's first control.
// The entry is enabled exactly while a person could pick every tab on the
// way (each page visible and enabled), and follows them as they change.
#include <string>

#include "ui/Menus.h"
#include "ui/Observer.h"

namespace pedweb::ui {

class Page;

class PageMenuItem : public MenuItem, private ControlObserver {
  public:
    // page must already be in its form's tree.
    PageMenuItem(std::string name, Page& page);
    ~PageMenuItem() override;

    Page& page() const { return page_; }
    void click() override;

  private:
    void propertyChanged(Control& control, Property property) override;
    bool reachable() const;

    Page& page_;
    Form* form_;
};

}  // namespace pedweb::ui
