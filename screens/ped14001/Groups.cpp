// The client, payment-mode and product groups: their check boxes, radio
// buttons and F9 on the "Lista" buttons.
#include "../Cli_ped14001.h"
#include "host/ControlHelpers.h"
#include "host/Services.h"

namespace pedweb::screens {

void TfrmCadAuto::groupChecked(ui::CheckBox& box, ui::GroupBox& group,
                               void (TfrmCadAuto::*radio)(ui::Control&)) {
    const bool on = box.checked();
    group.setEnabled(on);
    if (on) {
        host::SetChildrenEnabled(group, true);
        // The product names are display only, whatever the group's state.
        edtNmProdIni.setEnabled(false);
        edtNmProdFin.setEnabled(false);
    }
    // The controls that depend on the chosen radio button.
    (this->*radio)(box);
    if (!on) host::SetChildrenEnabled(group, false);
}

void TfrmCadAuto::chbClieClick(ui::Control&) {
    groupChecked(chbClie, grbCliente, &TfrmCadAuto::rbtLClienteClick);
}

void TfrmCadAuto::chbModClick(ui::Control&) {
    groupChecked(chbMod, grbMod, &TfrmCadAuto::rbtLModClick);
}

void TfrmCadAuto::chbProdClick(ui::Control&) {
    groupChecked(chbProd, grbProd, &TfrmCadAuto::rbtLProdClick);
}

void TfrmCadAuto::rbtLClienteClick(ui::Control&) {
    sbtCliente.setEnabled(rbtLCliente.checked());
}

void TfrmCadAuto::rbtLModClick(ui::Control&) {
    sbtMod.setEnabled(rbtLMod.checked());
}

// The range edits keep their texts while disabled.
void TfrmCadAuto::rbtLProdClick(ui::Control&) {
    sbtProd.setEnabled(rbtLProd.checked());
    const bool range = rbtIntervalo.checked();
    for (ui::Control* c : rangeControls()) c->setEnabled(range);
}

namespace {

// "Lista (3)" while a picked list is in force, "Lista" otherwise.
std::string listCaption(const std::string& selection) {
    if (selection.empty() || selection == "T" || selection == "N" || selection == "INTERVALO")
        return "Lista";
    return "Lista (" + std::to_string(host::splitSelection(selection).size()) + ")";
}

}  // namespace

void TfrmCadAuto::showListCounts() {
    rbtLCliente.setCaption(listCaption(Cli_ped14001::stCliente));
    rbtLMod.setCaption(listCaption(Cli_ped14001::stModalidade));
    rbtLProd.setCaption(listCaption(Cli_ped14001::stProd));
}

// F9 on a "Lista" button runs its group's pick list; the key goes on as it is.
void TfrmCadAuto::rbtLClienteKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState) {
    if (key == ui::keys::F9) sbtClienteClick(sender);
}

void TfrmCadAuto::rbtLModKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState) {
    if (key == ui::keys::F9) sbtModClick(sender);
}

void TfrmCadAuto::rbtLProdKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState) {
    if (key == ui::keys::F9) sbtProdClick(sender);
}

}  // namespace pedweb::screens
