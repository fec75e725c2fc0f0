/*
 * Both controls follow a data set through the callback they give their FieldLink. The navigator
 * keeps no button state: an event only reports Buttons changed, and describe and press ask
 * buttonEnabled afresh. The text control caches the shown string in text_ and reports Text only
 * when refresh finds a different one.
 */
#include "ui/DataControls.h"

namespace pedweb::ui {

std::string_view navButtonName(NavButton b) {
    switch (b) {
        case NavButton::First:
            return "first";
        case NavButton::Prior:
            return "prior";
        case NavButton::Next:
            return "next";
        case NavButton::Last:
            return "last";
    }
    return "first";
}

Navigator::Navigator(std::string name)
    : Control(std::move(name)), link_([this](data::DataEvent ev, data::Field*) {
          // UpdateData is where edits write their pending text, not a move, so the buttons need no
          // new report.
          if (ev != data::DataEvent::UpdateData) changed(Property::Buttons);
      }) {}

bool Navigator::buttonEnabled(NavButton b) const {
    auto* ds = link_.dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return false;
    // recNo counts from 0: with 3 records last is 2, so Next and Last work on rows 0 and 1, First
    // and Prior on 1 and 2.
    int last = ds->recordCount() - 1;
    switch (b) {
        case NavButton::First:
        case NavButton::Prior:
            return ds->recNo() > 0;
        case NavButton::Next:
        case NavButton::Last:
            return ds->recNo() < last;
    }
    return false;
}

void Navigator::press(NavButton b) {
    auto* ds = link_.dataSet();
    if (!ds || !buttonEnabled(b)) return;
    switch (b) {
        case NavButton::First:
            ds->first();
            break;
        case NavButton::Prior:
            ds->prior();
            break;
        case NavButton::Next:
            ds->next();
            break;
        case NavButton::Last:
            ds->last();
            break;
    }
}

void Navigator::describe(PropMap& out) const {
    Control::describe(out);
    PropValue::List buttons;
    for (NavButton b : {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last})
        if (buttonEnabled(b)) buttons.emplace_back(navButtonName(b));
    out.set("datasource", dataSource() ? dataSource()->name() : std::string())
        .set("items", std::move(buttons));
}

DBText::DBText(std::string name)
    : Control(std::move(name)), link_([this](data::DataEvent ev, data::Field* f) {
          if (ev == data::DataEvent::UpdateData) return;
          // A null field stands for the whole record, so only an event naming another field is
          // skipped.
          if (ev == data::DataEvent::RecordChanged && f && f != link_.field()) return;
          refresh();
      }) {}

void DBText::refresh() {
    data::Field* f = link_.field();
    std::string text;
    // Without a current record (recNo below 0) text stays empty, which clears what the previous
    // record left.
    if (f && link_.active() && link_.dataSet()->recNo() >= 0) text = f->displayText();
    if (text == text_) return;
    text_ = std::move(text);
    changed(Property::Text);
}

void DBText::describe(PropMap& out) const {
    Control::describe(out);
    out.set("text", text_)
        .set("datasource", dataSource() ? dataSource()->name() : std::string())
        .set("field", dataField());
}

}  // namespace pedweb::ui
