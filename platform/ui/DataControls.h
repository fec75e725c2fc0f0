#pragma once
// Read-only data-aware controls: the record navigator and the data-bound
// text (the footer). The navigator's buttons do not take the focus.
#include <string>

#include "ui/Control.h"
#include "ui/FieldLink.h"

namespace pedweb::ui {

enum class NavButton { First, Prior, Next, Last };
std::string_view navButtonName(NavButton b);  // "first", "prior", "next", "last"

class Navigator : public Control {
  public:
    explicit Navigator(std::string name);
    std::string_view kind() const override { return "navigator"; }

    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }

    // A button works when the navigator is usable, the data set browses or
    // edits, and the move goes somewhere (not First/Prior on the first row).
    bool buttonEnabled(NavButton b) const;
    // Moves the data set; a pending edit is posted as any move does.
    void press(NavButton b);

    void describe(PropMap& out) const override;

  private:
    FieldLink link_;
};

// Shows the display text of its field for the current record.
class DBText : public Control {
  public:
    explicit DBText(std::string name);
    std::string_view kind() const override { return "dbtext"; }

    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }

    const std::string& text() const { return text_; }
    void describe(PropMap& out) const override;

  private:
    void refresh();

    FieldLink link_;
    std::string text_;
};

}  // namespace pedweb::ui
