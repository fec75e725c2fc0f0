// Creation, activation, closing and destruction of PED14000.
#include "../Cli_ped14000.h"
#include "protocol/RemoteObject.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"

namespace pedweb::screens {

// Opens the server connection and sets the first page at creation, reads the records at
// activation, and closes the connection after the base screen is destroyed. The connection must be
// open before the read, and recordsRead_ is set only once the read succeeds. Masks are set at
// creation and again after reading.
void TfrmPedWebService::FormCreate(ui::Control& sender) {
    TBaseGridScreen::FormCreate(sender);
    netWebService.ServerGUID = protocol::kServerGuid;
    netWebService.ServerName = protocol::kServerName;
    netWebService.ThrowException = false;
    netWebService.open();
    runMaskStep();
    pgcPadrao.setActivePage(tshPadrao);
    // Called by hand so that the page's handler also runs for the starting page.
    pgcPadraoChange(pgcPadrao);
    ControlButtons(dtsPadrao);
}

void TfrmPedWebService::FormActivate(ui::Control& sender) {
    TBaseGridScreen::FormActivate(sender);
    {
        // Setting the group from the loaded record is no user's click.
        ui::SuspendHandler keep(rdgTpPedidoWeb.onClick);
        // Each screen reads its records at its first activation, also one
        // opened again while the module stays loaded; a read that failed is
        // tried again at the next activation or opening.
        if (Cli_ped14000::boPrimVez || !recordsRead_) {
            // If this throws, both flags keep their values, so the next activation reads again.
            frame::ReadList(netWebService, methods::GetPedidoWeb, {"T"}, cdsPedidoWeb);
            recordsRead_ = true;
            ControlButtons(dtsPadrao);
        }
        runMaskStep();
        applyAuxiliaryRule();
    }
    Cli_ped14000::boPrimVez = false;
}

// Covers a screen shown again before its records were read; once they are, it does nothing.
void TfrmPedWebService::broughtForward() {
    if (!recordsRead_) dispatch([this] { FormActivate(*this); });
}

void TfrmPedWebService::FormClose(ui::Form& sender, ui::CloseAction& action) {
    Cli_ped14000::boIdCriado = false;
    TBaseGridScreen::FormClose(sender, action);
}

void TfrmPedWebService::FormDestroy(ui::Control& sender) {
    TBaseGridScreen::FormDestroy(sender);
    netWebService.close();
}

void TfrmPedWebService::netWebServiceBeforeConnect(host::TServerConnection& sender) {
    sender.Host = host::AppServerHost();
    sender.Port = host::AppServerPort();
}

void TfrmPedWebService::runMaskStep() {
    // The mask depends on the person type in the same record, so it has to be set again when that
    // type may differ.
    auto personMask = [](data::Field& number, const data::Field& personType) {
        number.setEditMask(host::PersonDocumentMask(personType.asString()));
    };
    personMask(cdsCliePedWebNRINSJURCLIE, cdsCliePedWebIDTPIJURCLIE);
    personMask(cdsClienteNRINSJURCLIE, cdsClienteIDTPIJURCLIE);
    cdsProdPedWebCDARVPROD.setEditMask(host::ProductCodeMask(0));
    personMask(cdsPedPedWebNRINSJURCLIE, cdsPedPedWebIDTPIJURCLIE);
    cdsItemPedWebCDARVPROD.setEditMask(host::ProductCodeMask(0));
    cdsProdCDARVPROD.setEditMask(host::ProductCodeMask(0));
}

void TfrmPedWebService::applyAuxiliaryRule() {
    const std::string aux = cdsPedidoWebIDUTTABELAAUX.asString();
    // An empty or unknown flag leaves the side lists as they were.
    if (aux != "S" && aux != "N") return;
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&splClie, &dbgClieAux, &splProd, &dbgProdAux})
        c->setVisible(aux == "S");
}

}  // namespace pedweb::screens
