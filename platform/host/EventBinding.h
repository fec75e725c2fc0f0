#pragma once
// One checked table from events to a screen's handlers. Each entry names a
// control of the form (or another component) and one of its events; a name
// the form does not hold, a control of another kind, or an event bound
// twice fails at once, when the screen is created.
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/Form.h"

namespace pedweb::host {

class BindingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class Screen>
class EventBinder {
public:
    explicit EventBinder(Screen& screen) : screen_(screen) {}

    // on<ui::ToolbarButton>("sbtIncluir", "OnClick", &ui::ToolbarButton::onClick,
    //                       &Screen::sbtIncluirClick)
    template <class ControlT, class Slot, class Handler>
    EventBinder& on(std::string_view control, std::string_view event, Slot ControlT::*slot,
                    Handler handler) {
        auto* c = dynamic_cast<ControlT*>(screen_.findControl(control));
        if (!c)
            throw BindingError("controle inexistente ou de outro tipo: " + std::string(control));
        claim(std::string(control) + "." + std::string(event));
        c->*slot = forward(handler);
        return *this;
    }

    // An event of a component that is not a control (data sets, fields,
    // data sources, the connection).
    template <class Slot, class Handler>
    EventBinder& onSlot(std::string_view component, std::string_view event, Slot& slot,
                        Handler handler) {
        claim(std::string(component) + "." + std::string(event));
        slot = forward(handler);
        return *this;
    }

    // An event of a named component that is not a control (a data set, a
    // data source, the connection), keyed by the component's own name:
    // onEvent(cdsPedidoWeb, "AfterOpen", &data::ClientDataSet::afterOpen, &Screen::...)
    template <class Component, class Member, class Handler>
    EventBinder& onEvent(Component& component, std::string_view event, Member member,
                         Handler handler) {
        return onSlot(component.name(), event, component.*member, handler);
    }

    // An event of one of a data set's fields, keyed by the data set's name
    // followed by the field's.
    template <class DataSet, class Member, class Handler>
    EventBinder& onField(DataSet& dataSet, const std::string& field, std::string_view event,
                         Member member, Handler handler) {
        auto& f = dataSet.fieldByName(field);
        return onSlot(dataSet.name() + f.name(), event, f.*member, handler);
    }

    // "control.Event" for everything bound, for the screens' own checks.
    const std::set<std::string>& bound() const { return bound_; }

private:
    void claim(const std::string& key) {
        if (!bound_.insert(key).second) throw BindingError("evento ligado duas vezes: " + key);
    }
    // Member handlers run on the screen with the event's arguments.
    template <class Handler>
    auto forward(Handler handler) {
        return [s = &screen_, handler](auto&&... args) {
            (s->*handler)(std::forward<decltype(args)>(args)...);
        };
    }

    Screen& screen_;
    std::set<std::string> bound_;
};

}  // namespace pedweb::host
