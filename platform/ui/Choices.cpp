/*
 * Holds the checked or chosen state of check boxes, radio buttons and radio groups and tells the
 * form's observers when it changes. Setters and user actions meet in one assigning method per
 * control, which returns early when nothing changes; the user's path then raises onClick itself.
 * The data-aware check box keeps no state of its own choosing: each click goes into the field, and
 * the tick is then worked out again from the field's text. A group needs its items before its
 * index, since an index outside the list throws.
 */
#include "ui/Choices.h"

#include <stdexcept>

namespace pedweb::ui {

void CheckBox::assignChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    changed(Property::Checked);
}

void CheckBox::setChecked(bool on) {
    assignChecked(on);
}

void CheckBox::click() {
    assignChecked(!checked_);
    if (onClick) onClick(*this);
}

void CheckBox::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption()).set("checked", checked_);
}

DBCheckBox::DBCheckBox(std::string name)
    : CheckBox(std::move(name)), link_([this](data::DataEvent ev, data::Field* f) {
          // A click writes to the field at once, so UpdateData finds nothing pending here. A
          // RecordChanged that names another field is skipped; one with a null field concerns the
          // whole record and refreshes.
          if (ev == data::DataEvent::UpdateData) return;
          if (ev == data::DataEvent::RecordChanged && f && f != link_.field()) return;
          refresh();
      }) {}

void DBCheckBox::setValues(std::string checked, std::string unchecked) {
    valueChecked_ = std::move(checked);
    valueUnchecked_ = std::move(unchecked);
    refresh();
}

void DBCheckBox::refresh() {
    data::Field* f = link_.field();
    bool on =
        f && link_.active() && link_.dataSet()->recNo() >= 0 && f->asString() == valueChecked_;
    assignChecked(on);
}

void DBCheckBox::click() {
    if (readOnly() || !link_.canModify()) return;
    // The wanted state is taken before edit(), because starting the edit can raise data events
    // that refresh checked_. With the default values, an unchecked box writes "S", and refresh()
    // then finds "S" and shows the tick.
    bool wanted = !checked();
    if (!link_.edit()) return;
    link_.field()->setAsString(wanted ? valueChecked_ : valueUnchecked_);
    refresh();
    if (onClick) onClick(*this);
}

void DBCheckBox::describe(PropMap& out) const {
    CheckBox::describe(out);
    out.set("readonly", readOnly())
        .set("datasource", dataSource() ? dataSource()->name() : std::string())
        .set("field", dataField());
}

void RadioButton::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    changed(Property::Checked);
    // Unchecking stops here, so the calls below on the siblings do not recurse further. Only
    // direct children of the same parent form a group, and unchecking from code can leave none
    // checked.
    if (!on || !parent()) return;
    for (auto& sibling : parent()->children()) {
        auto* other = dynamic_cast<RadioButton*>(sibling.get());
        if (other && other != this) other->setChecked(false);
    }
}

void RadioButton::click() {
    if (checked_) return;
    setChecked(true);
    if (onClick) onClick(*this);
}

void RadioButton::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption()).set("checked", checked_);
}

void RadioGroup::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The index is kept while it still fits: index 2 survives a list of three items, but with two
    // items it becomes -1.
    if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
    changed(Property::Items);
}

void RadioGroup::setColumns(int n) {
    columns_ = n < 1 ? 1 : n;
    changed(Property::Columns);
}

void RadioGroup::setItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size()))
        throw std::out_of_range("índice fora da lista do grupo " + name());
    if (index == itemIndex_) return;
    itemIndex_ = index;
    changed(Property::Index);
}

void RadioGroup::choose(int index) {
    if (index == itemIndex_) return;
    setItemIndex(index);
    if (onClick) onClick(*this);
}

bool RadioGroup::handleKey(KeyCode key, ShiftState /*shift*/) {
    int count = static_cast<int>(items_.size());
    if (count == 0) return false;
    if (key == keys::Down || key == keys::Right) {
        // With nothing chosen (-1), Down gives 0. At either end the result equals the current
        // index, so choose() raises nothing although the key counts as used.
        choose(itemIndex_ + 1 < count ? itemIndex_ + 1 : count - 1);
        return true;
    }
    if (key == keys::Up || key == keys::Left) {
        choose(itemIndex_ > 0 ? itemIndex_ - 1 : 0);
        return true;
    }
    return false;
}

void RadioGroup::describe(PropMap& out) const {
    Control::describe(out);
    PropValue::List list;
    for (const auto& item : items_) list.emplace_back(item);
    out.set("caption", caption()).set("index", itemIndex_).set("items", std::move(list));
}

}  // namespace pedweb::ui
