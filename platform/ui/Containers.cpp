/*
 * Adds the caption to the snapshot of panels, group boxes and labels; a label reports it as text
 * too.
 */
#include "ui/Containers.h"

namespace pedweb::ui {

void Panel::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption());
}

void GroupBox::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption());
}

void Label::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption()).set("text", caption());
}

}  // namespace pedweb::ui
