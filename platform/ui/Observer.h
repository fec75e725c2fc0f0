#pragma once
// What a renderer (the Qt front end) subscribes to on a form, so that what
// handlers change shows at once. Observers must not throw.
#include "ui/Property.h"

namespace pedweb::ui {

class Control;
class Form;

class ControlObserver {
  public:
    virtual ~ControlObserver() = default;
    virtual void propertyChanged(Control& /*control*/, Property /*property*/) {}
    virtual void childAdded(Control& /*parent*/, Control& /*child*/) {}
    virtual void focusChanged(Form& /*form*/, Control* /*previous*/, Control* /*current*/) {}
};

}  // namespace pedweb::ui
