// The web-service and price-table lookups, and the descriptions that a
// change of their codes clears.
#include "../Cli_ped14001.h"
#include "frame/RemoteProtocol.h"

namespace pedweb::screens {

void TfrmCadAuto::medWebChange(ui::Control&) {
    edtWeb.setText("");
}
void TfrmCadAuto::medPrecoChange(ui::Control&) {
    edtPreco.setText("");
}
void TfrmCadAuto::medProdIniChange(ui::Control&) {
    edtNmProdIni.setText("");
}
void TfrmCadAuto::medProdFinChange(ui::Control&) {
    edtNmProdFin.setText("");
}

void TfrmCadAuto::btnWebBeforePesq(ui::LookupButton&, bool&) {
    frame::ReadList(connection(), methods::GetWeb, {"T"}, cdsPedidoWeb);
}

// Choosing a web service also chooses its price table.
void TfrmCadAuto::btnWebAfterPesq(ui::LookupButton&) {
    medWeb.setText(cdsPedidoWebNRSEQWEBSERVICE.asString());
    edtWeb.setText(cdsPedidoWebDSWEBSERVICE.asString());
    medPreco.setText(cdsPedidoWebCDPRECOBASE.asString());
    edtPreco.setText(cdsPedidoWebDSPRECOBASE.asString());
}

void TfrmCadAuto::btnPrecoBeforePesq(ui::LookupButton&, bool&) {
    frame::ReadList(connection(), methods::GetPreco, {"T"}, cdsPreco);
}

void TfrmCadAuto::btnPrecoAfterPesq(ui::LookupButton&) {
    medPreco.setText(cdsPrecoCDPRECOBASE.asString());
    edtPreco.setText(cdsPrecoDSPRECOBASE.asString());
}

}  // namespace pedweb::screens
