#pragma once
// Check boxes, radio buttons and radio groups. A user's click changes the
// state and then raises onClick; setting the state from code never raises
// onClick, so loading a record into them is not taken for a user's choice.
// A radio button or group item that is already chosen raises nothing when
// clicked again.
#include <string>
#include <vector>

#include "ui/Control.h"
#include "ui/FieldLink.h"

namespace pedweb::ui {

class CheckBox : public Control {
  public:
    explicit CheckBox(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "checkbox"; }

    bool checked() const { return checked_; }
    void setChecked(bool on);  // from code: no onClick

    NotifyHandler onClick;

    bool acceptsFocus() const override { return true; }
    bool clickable() const override { return true; }
    void click() override;  // toggles, then onClick
    void describe(PropMap& out) const override;

  protected:
    void assignChecked(bool on);

  private:
    bool checked_ = false;
};

// Checked when the field holds valueChecked; a click writes valueChecked or
// valueUnchecked to the field at once (auto edit), then raises onClick.
// Any other field value shows unchecked.
class DBCheckBox : public CheckBox {
  public:
    explicit DBCheckBox(std::string name);
    std::string_view kind() const override { return "dbcheckbox"; }

    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    const std::string& valueChecked() const { return valueChecked_; }
    const std::string& valueUnchecked() const { return valueUnchecked_; }
    void setValues(std::string checked, std::string unchecked);

    void click() override;
    void describe(PropMap& out) const override;

  private:
    void refresh();

    FieldLink link_;
    std::string valueChecked_ = "S", valueUnchecked_ = "N";
};

// Checking one radio button unchecks the other radio buttons of its parent.
class RadioButton : public Control {
  public:
    explicit RadioButton(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "radiobutton"; }

    bool checked() const { return checked_; }
    void setChecked(bool on);  // from code: no onClick

    NotifyHandler onClick;

    bool acceptsFocus() const override { return true; }
    bool clickable() const override { return true; }
    void click() override;
    void describe(PropMap& out) const override;

  private:
    bool checked_ = false;
};

class RadioGroup : public Control {
  public:
    explicit RadioGroup(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "radiogroup"; }

    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    int columns() const { return columns_; }
    void setColumns(int n);
    int itemIndex() const { return itemIndex_; }  // -1: none
    void setItemIndex(int index);                 // from code: no onClick

    NotifyHandler onClick;

    // The user chooses an item: changes the index, then raises onClick.
    void choose(int index);

    bool acceptsFocus() const override { return true; }
    bool handleKey(KeyCode key, ShiftState shift) override;  // arrows move the choice
    void describe(PropMap& out) const override;

  private:
    std::vector<std::string> items_;
    int columns_ = 1;
    int itemIndex_ = -1;
};

}  // namespace pedweb::ui
