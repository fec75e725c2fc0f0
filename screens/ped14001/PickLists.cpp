// The client, payment-mode and product pick lists, and the product range
// lookups that share the product list.
#include "../Cli_ped14001.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14001::msg;
}  // namespace

void TfrmCadAuto::fail(ui::Control& focusTo, host::MessageKey key) {
    setFocus(focusTo);
    host::RaiseUserError(host::CatalogText(msgPadrao, key));
}

void TfrmCadAuto::sbtClienteClick(ui::Control&) {
    frame::ReadList(connection(), methods::GetCliente, {"T"}, cdsCliente);
    if (cdsCliente.isEmpty()) fail(rbtLCliente, msg::CLIE_N_CAD);
    host::PickList(dtsCliente, "CDCLIENTE", host::CatalogText(msgPadrao, msg::titles::CLIENTE), false,
                   Cli_ped14001::stCliente);
    showListCounts();
}

void TfrmCadAuto::sbtModClick(ui::Control&) {
    frame::ReadList(connection(), methods::GetMod, {"T"}, cdsMod);
    if (cdsMod.isEmpty()) fail(rbtLMod, msg::MOD_N_CAD);
    host::PickList(dtsMod, "CDMODPGTO", host::CatalogText(msgPadrao, msg::titles::MODALIDADE), false,
                   Cli_ped14001::stModalidade);
    showListCounts();
}

// Products are always read for one price table.
void TfrmCadAuto::readProducts() {
    if (host::IsBlank(medPreco.text())) fail(medPreco, msg::PRECO_N_INF);
    frame::ReadList(connection(), methods::GetProd, {medPreco.text(), "T"}, cdsProd);
    if (cdsProd.isEmpty()) fail(rbtLProd, msg::PROD_N_CAD);
}

void TfrmCadAuto::sbtProdClick(ui::Control&) {
    readProducts();
    cdsProdIDMARCADO.setVisible(true);
    host::PickList(dtsProd, "CDPRODUTO", host::CatalogText(msgPadrao, msg::Produto), false,
                   Cli_ped14001::stProd);
    showListCounts();
}

// The range lookups offer the same products without the mark column.
void TfrmCadAuto::btpPesqProdInicialBeforePesq(ui::LookupButton&, bool&) {
    readProducts();
    cdsProdIDMARCADO.setVisible(false);
}

void TfrmCadAuto::btpPesqProdFinalBeforePesq(ui::LookupButton&, bool&) {
    readProducts();
    cdsProdIDMARCADO.setVisible(false);
}

void TfrmCadAuto::btpPesqProdInicialAfterPesq(ui::LookupButton&) {
    medProdIni.setText(cdsProdCDARVPROD.asString());
    edtNmProdIni.setText(cdsProdNMPRODUTO.asString());
}

void TfrmCadAuto::btpPesqProdFinalAfterPesq(ui::LookupButton&) {
    medProdFin.setText(cdsProdCDARVPROD.asString());
    edtNmProdFin.setText(cdsProdNMPRODUTO.asString());
}

}  // namespace pedweb::screens
