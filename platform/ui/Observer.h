#pragma once
// What a renderer (the Qt front end) subscribes to on a form, so that what
// handlers change shows at once. Property names are those of the snapshot
// (inspect): "text", "enabled", "visible", "checked", "index", "page",
// "columns", "row", "column", "editing", "caption", "color", ...
// Observers must not throw.
#include <string_view>

namespace pedweb::ui {

class Control;
class Form;

class ControlObserver {
  public:
    virtual ~ControlObserver() = default;
    virtual void propertyChanged(Control& /*control*/, std::string_view /*property*/) {}
    virtual void childAdded(Control& /*parent*/, Control& /*child*/) {}
    virtual void focusChanged(Form& /*form*/, Control* /*previous*/, Control* /*current*/) {}
};

}  // namespace pedweb::ui
