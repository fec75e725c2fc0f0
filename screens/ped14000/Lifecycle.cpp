// Creation, activation, closing and destruction of PED14000.
#include "../Cli_ped14000.h"
#include "frame/MethodCatalog.h"
#include "frame/RemoteProtocol.h"
#include "host/Services.h"

namespace pedweb::screens {

void TfrmPedWebService::FormCreate(ui::Control& sender) {
    TBaseGridScreen::FormCreate(sender);
    netWebService.ServerGUID = frame::kServerGuid;
    netWebService.ServerName = frame::kServerName;
    netWebService.ThrowException = false;
    netWebService.open();
    pgcPadrao.setActivePage(tshPadrao);
}

void TfrmPedWebService::FormActivate(ui::Control& sender) {
    TBaseGridScreen::FormActivate(sender);
    if (Cli_ped14000::boPrimVez) frame::ReadList(netWebService, "GetPedidoWeb", {"T"}, cdsPedidoWeb);
    Cli_ped14000::boPrimVez = false;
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

}  // namespace pedweb::screens
