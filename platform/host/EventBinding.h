#pragma once
// One checked table from events to a screen's handlers. Each row names a
// component of the screen (a control, the form, a data set, a field, a data
// source, the connection) by the member that holds it, and one of its
// event slots by the slot's member:
//
//   bind.on(sbtIncluir, &ui::ToolbarButton::onClick, &Screen::sbtIncluirClick)
//
// so that a name cannot be misspelt nor a control be of another kind: the
// program does not build. What is left to check at run time is that no
// event is bound twice, which fails when the screen is created. The table
// records what it bound as "component.Event" (for a field, the data set's
// and the field's names run together, "cdsClienteNRINSJURCLIE.OnGetText"),
// which is how the screens' declarations name their events.
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ServerConnection.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ui/Buttons.h"
#include "ui/Choices.h"
#include "ui/DBGrid.h"
#include "ui/Edits.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"

namespace pedweb::host {

class BindingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace binding {

// An event slot and the name the declarations give it.
template <class Owner, class Slot>
struct NamedSlot {
    Slot Owner::*member;
    std::string_view name;
};
template <class Owner, class Slot>
NamedSlot(Slot Owner::*, std::string_view) -> NamedSlot<Owner, Slot>;

// Every event slot a screen may bind.
inline constexpr auto kSlots = std::make_tuple(
    NamedSlot{&ui::Control::onEnter, "OnEnter"}, NamedSlot{&ui::Control::onExit, "OnExit"},
    NamedSlot{&ui::Control::onKeyDown, "OnKeyDown"},
    NamedSlot{&ui::Control::onKeyPress, "OnKeyPress"},
    NamedSlot{&ui::Button::onClick, "OnClick"}, NamedSlot{&ui::ToolbarButton::onClick, "OnClick"},
    NamedSlot{&ui::CheckBox::onClick, "OnClick"}, NamedSlot{&ui::RadioButton::onClick, "OnClick"},
    NamedSlot{&ui::RadioGroup::onClick, "OnClick"}, NamedSlot{&ui::MenuItem::onClick, "OnClick"},
    NamedSlot{&ui::LookupButton::onBeforePesq, "OnBeforePesq"},
    NamedSlot{&ui::LookupButton::onAfterPesq, "OnAfterPesq"},
    NamedSlot{&ui::Edit::onChange, "OnChange"}, NamedSlot{&ui::PageControl::onChange, "OnChange"},
    NamedSlot{&ui::DBGrid::onColEnter, "OnColEnter"},
    NamedSlot{&ui::DBGrid::onColExit, "OnColExit"},
    NamedSlot{&ui::DBGrid::onEditButtonClick, "OnEditButtonClick"},
    NamedSlot{&ui::Form::onCreate, "OnCreate"}, NamedSlot{&ui::Form::onActivate, "OnActivate"},
    NamedSlot{&ui::Form::onDeactivate, "OnDeactivate"},
    NamedSlot{&ui::Form::onDestroy, "OnDestroy"},
    NamedSlot{&ui::Form::onCloseQuery, "OnCloseQuery"}, NamedSlot{&ui::Form::onClose, "OnClose"},
    NamedSlot{&data::ClientDataSet::beforeOpen, "BeforeOpen"},
    NamedSlot{&data::ClientDataSet::afterOpen, "AfterOpen"},
    NamedSlot{&data::ClientDataSet::beforeClose, "BeforeClose"},
    NamedSlot{&data::ClientDataSet::afterClose, "AfterClose"},
    NamedSlot{&data::ClientDataSet::beforeScroll, "BeforeScroll"},
    NamedSlot{&data::ClientDataSet::afterScroll, "AfterScroll"},
    NamedSlot{&data::ClientDataSet::beforeInsert, "BeforeInsert"},
    NamedSlot{&data::ClientDataSet::afterInsert, "AfterInsert"},
    NamedSlot{&data::ClientDataSet::beforeEdit, "BeforeEdit"},
    NamedSlot{&data::ClientDataSet::afterEdit, "AfterEdit"},
    NamedSlot{&data::ClientDataSet::beforePost, "BeforePost"},
    NamedSlot{&data::ClientDataSet::afterPost, "AfterPost"},
    NamedSlot{&data::ClientDataSet::beforeCancel, "BeforeCancel"},
    NamedSlot{&data::ClientDataSet::afterCancel, "AfterCancel"},
    NamedSlot{&data::ClientDataSet::beforeDelete, "BeforeDelete"},
    NamedSlot{&data::ClientDataSet::afterDelete, "AfterDelete"},
    NamedSlot{&data::Field::onGetText, "OnGetText"},
    NamedSlot{&data::Field::onSetText, "OnSetText"}, NamedSlot{&data::Field::onChange, "OnChange"},
    NamedSlot{&data::DataSource::onStateChange, "OnStateChange"},
    NamedSlot{&data::DataSource::onDataChange, "OnDataChange"},
    NamedSlot{&TServerConnection::BeforeConnect, "BeforeConnect"});

// The declared name of a slot; a slot missing from the list above is a
// fault of the platform, found when the screen is created.
template <class Owner, class Slot>
std::string_view eventName(Slot Owner::*slot) {
    std::string_view name;
    std::apply(
        [&](const auto&... named) {
            auto match = [&](const auto& candidate) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(candidate.member)>,
                                             Slot Owner::*>) {
                    if (name.empty() && candidate.member == slot) name = candidate.name;
                }
            };
            (match(named), ...);
        },
        kSlots);
    if (name.empty()) throw BindingError("evento sem nome na tabela de eventos");
    return name;
}

inline std::string componentName(const data::Field& field) {
    return field.dataSet().name() + field.name();
}
template <class Component>
std::string componentName(const Component& component) {
    return std::string(component.name());
}

}  // namespace binding

template <class Screen>
class EventBinder {
public:
    explicit EventBinder(Screen& screen) : screen_(screen) {}

    // The component's slot runs the screen's member handler with the
    // event's arguments.
    template <class Component, class Owner, class Slot, class Handler>
    EventBinder& on(Component& component, Slot Owner::*slot, Handler handler) {
        static_assert(std::is_base_of_v<Owner, Component>,
                      "the event slot is not one of this component's");
        claim(binding::componentName(component) + "." + std::string(binding::eventName(slot)));
        component.*slot = forward(handler);
        return *this;
    }

    // "component.Event" for everything bound, for the screens' own checks.
    const std::set<std::string>& bound() const { return bound_; }

private:
    void claim(const std::string& key) {
        if (!bound_.insert(key).second) throw BindingError("evento ligado duas vezes: " + key);
    }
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
