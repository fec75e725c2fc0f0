#pragma once
// A page control and its pages (its children). Only the current page shows.
// The user selects a page through the actions: a disabled or hidden page
// cannot be selected, and a change raises onChange. Making a page current
// from code (setActivePage) does NOT raise onChange: the screens run their
// page routine themselves where they need it. Code may make any page
// current, enabled or not.
#include <string>
#include <vector>

#include "ui/Control.h"

namespace pedweb::ui {

class Page : public Control {
  public:
    explicit Page(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "page"; }
    void describe(PropMap& out) const override;
};

class PageControl : public Control {
  public:
    explicit PageControl(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "pagecontrol"; }

    std::vector<Page*> pages() const;
    Page* activePage() const { return active_; }
    int activePageIndex() const;
    void setActivePage(Page& page);  // from code: no onChange
    Page* findPage(std::string_view name) const;

    NotifyHandler onChange;

    // What the user's selection does once it is allowed: current page, then
    // onChange. Nothing when the page is already current.
    void userSelect(Page& page);
    // A person can pick this page's tab: visible and enabled.
    bool selectable(const Page& page) const;

    bool acceptsFocus() const override { return true; }  // the tabs take the focus
    bool showsChild(const Control& child) const override;
    void describe(PropMap& out) const override;

  protected:
    void childAdopted(Control& child) override;

  private:
    Page* active_ = nullptr;
};

}  // namespace pedweb::ui
