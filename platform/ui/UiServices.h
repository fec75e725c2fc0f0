#pragma once
// What the control model needs from the host: the error display used by the
// event dispatcher, the yes/no question of a grid's row delete, and the pick
// dialog a lookup button opens. The host framework implements it over its
// front end (Qt dialogs or the driver's scripted answers) and hands it to
// each form.
#include <string>

namespace pedweb::ui {

class LookupButton;

class UiServices {
  public:
    virtual ~UiServices() = default;
    // Shows an error the user must acknowledge.
    virtual void showError(const std::string& text) = 0;
    // A question answered Yes (true) or No.
    virtual bool confirm(const std::string& text) = 0;
    // Lets the user pick one row of button.dataSource()'s data set, titled
    // button.title(), showing the fields fieldCodigo/fieldNome (all visible
    // fields when both are empty). Returns true with the data set on the
    // picked row; false when cancelled. Never called for an empty data set.
    virtual bool pickLookupRow(LookupButton& button) = 0;
};

}  // namespace pedweb::ui
