/*
 * Holds the buttons' property reports and change notices, and the lookup button's click, which
 * leaves the choice of a row to the form's UiServices.
 */
#include "ui/Buttons.h"

#include "data/DataSource.h"
#include "data/Errors.h"
#include "ui/Form.h"
#include "ui/UiServices.h"

namespace pedweb::ui {

void Button::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption());
}

void ToolbarButton::setGlyph(std::string name) {
    // An equal value returns early, so changed() reports real changes only.
    if (glyph_ == name) return;
    glyph_ = std::move(name);
    changed(Property::Glyph);
}

void ToolbarButton::setFlat(bool on) {
    if (flat_ == on) return;
    flat_ = on;
    changed(Property::Flat);
}

void ToolbarButton::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption());
}

void LookupButton::click() {
    bool proceed = true;
    if (onBeforePesq) onBeforePesq(*this, proceed);
    if (!proceed) return;
    auto* ds = dataSource_ ? dataSource_->dataSet() : nullptr;
    if (!ds) return;
    // Nothing to choose from: the user gets emptyError_ when one is set, otherwise the click ends
    // silently.
    if (!ds->active() || ds->isEmpty()) {
        if (!emptyError_.empty()) throw UserError(emptyError_);
        return;
    }
    Form* f = form();
    UiServices* services = f ? f->services() : nullptr;
    // onAfterPesq runs only after pickLookupRow returns true.
    if (!services || !services->pickLookupRow(*this)) return;
    if (onAfterPesq) onAfterPesq(*this);
}

void LookupButton::describe(PropMap& out) const {
    ToolbarButton::describe(out);
    out.set("datasource", dataSource_ ? dataSource_->name() : std::string());
}

}  // namespace pedweb::ui
