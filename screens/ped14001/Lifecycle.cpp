// Creation and activation of PED14001: masks, and the web service and price
// table preset from PED14000's current record.
#include "../Cli_ped14000.h"
#include "../Cli_ped14001.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "ui/EditMask.h"

namespace pedweb::screens {

namespace {

// The text of a field of its data set's current record; empty when the data
// set has no current record.
std::string currentText(const data::Field& field) {
    const data::ClientDataSet& ds = field.dataSet();
    if (!ds.active() || ds.isEmpty()) return {};
    return field.asString();
}

}  // namespace

host::TServerConnection& TfrmCadAuto::connection() const {
    // The dialog is opened from PED14000 only; the reference is valid while
    // that screen exists.
    if (!Cli_ped14000::boIdCriado || !Cli_ped14000::frmPedWebService)
        host::RaiseUserError("A tela PED14000 deve estar aberta para o cadastramento automático.");
    return Cli_ped14000::frmPedWebService->netWebService;
}

void TfrmCadAuto::applyMasks(bool withEdits) {
    const std::string productMask = host::ProductCodeMask(0);
    if (withEdits) {
        medProdIni.setEditMask(productMask);
        medProdFin.setEditMask(productMask);
    }
    cdsProdCDARVPROD.setEditMask(productMask);
    cdsClienteNRINSJURCLIE
        .setEditMask(host::PersonDocumentMask(currentText(cdsClienteIDTPIJURCLIE)));
}

void TfrmCadAuto::FormCreate(ui::Control& sender) {
    TBaseRoutineScreen::FormCreate(sender);
    applyMasks(true);
    connection();  // PED14000 must be there to lend its record and its connection
    showListCounts();  // a list picked in an earlier opening is still in force
    const screens::TfrmPedWebService& parameters = *Cli_ped14000::frmPedWebService;
    const std::string number = currentText(parameters.cdsPedidoWebNRSEQWEBSERVICE);
    if (host::IsBlank(number)) return;
    // Each code before its description: setting a code clears it.
    medWeb.setText(number);
    medPreco.setText(currentText(parameters.cdsPedidoWebCDPRECOBASE));
    edtWeb.setText(currentText(parameters.cdsPedidoWebDSWEBSERVICE));
    edtPreco.setText(currentText(parameters.cdsPedidoWebDSPRECOBASE));
}

void TfrmCadAuto::FormActivate(ui::Control&) {
    applyMasks(false);
}

void TfrmCadAuto::cdsClienteNRINSJURCLIEGetText(data::Field& field, std::string& text, bool) {
    const std::string mask = host::PersonDocumentMask(cdsClienteIDTPIJURCLIE.asString());
    text = mask.empty() ? field.asString() : ui::formatMaskText(mask, field.asString());
}

}  // namespace pedweb::screens
