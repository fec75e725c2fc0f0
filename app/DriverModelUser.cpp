/*
 * Carries out the driver's requests without widgets. Input on controls is forwarded to the ui
 * actions, which work on the control model, while answers, filter typing and keys meant for an
 * open dialog go to the front end, which holds that dialog's state.
 */
#include "DriverFrontEnd.h"
#include "DriverUser.h"
#include "host/HostServices.h"
#include "ui/Actions.h"

namespace pedweb::hostapp {

// The same front end is passed twice: the base uses it as the record with the log and message
// setting, this class for dialogs. It is held by reference and must outlive this object.
ModelUser::ModelUser(DriverFrontEnd& frontEnd) : DriverUser(frontEnd), frontEnd_(frontEnd) {}

// The ui:: prefix matters in these forwarders: a plain click(c) would find this member and call
// itself forever.
void ModelUser::click(ui::Control& c) { ui::click(c); }
void ModelUser::navigate(ui::Navigator& n, ui::NavButton b) { ui::navigate(n, b); }
void ModelUser::focus(ui::Control& c) { ui::focus(c); }
void ModelUser::type(ui::Control& c, const std::string& text) { ui::typeText(c, text); }
void ModelUser::clear(ui::Control& c) { ui::clearText(c); }
void ModelUser::key(ui::Control& c, const std::string& key) { ui::pressKey(c, key); }
void ModelUser::selectPage(ui::PageControl& p, const std::string& page) { ui::selectPage(p, page); }
void ModelUser::selectIndex(ui::RadioGroup& g, int index) { ui::selectIndex(g, index); }
void ModelUser::cell(ui::DBGrid& g, int row, const std::string& field) { ui::gridCell(g, row, field); }
void ModelUser::editButton(ui::DBGrid& g) { ui::gridEditButton(g); }
// A form without host services is left open, and no error is raised.
void ModelUser::close(ui::Form& form) {
    // A screen is closed by the application that holds it.
    if (host::HostServices* services = host::servicesOf(form)) services->closeScreen(form);
}
void ModelUser::choose(ui::DBGrid& g, const std::string& item) { ui::gridChoose(g, item); }
void ModelUser::answer(const json& request) { frontEnd_.answer(request); }
bool ModelUser::dialogOpen() const { return frontEnd_.dialogOpen(); }
json ModelUser::typeInDialog(const std::string& text) { return frontEnd_.typeInDialog(text); }
void ModelUser::dialogKey(const std::string& key) { frontEnd_.dialogKey(key); }

}  // namespace pedweb::hostapp
