// The client, payment-mode and product pick lists, and the product range
// lookups that share the product list.
#include "../Cli_ped14001.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"

namespace pedweb::screens {

void TfrmCadAuto::fail(ui::Control& focusTo, const char* key) {
    setFocus(focusTo);
    host::RaiseUserError(host::CatalogText(msgPadrao, key));
}

void TfrmCadAuto::sbtClienteClick(ui::Control&) {
    frame::ReadList(connection(), methods::GetCliente, {"T"}, cdsCliente);
    if (cdsCliente.isEmpty()) fail(rbtLCliente, "CLIE_N_CAD");
    host::PickList(dtsCliente, "CDCLIENTE", host::CatalogText(msgPadrao, "CLIENTE"), false,
                   Cli_ped14001::stCliente);
    showListCounts();
}

void TfrmCadAuto::sbtModClick(ui::Control&) {
    frame::ReadList(connection(), methods::GetMod, {"T"}, cdsMod);
    if (cdsMod.isEmpty()) fail(rbtLMod, "MOD_N_CAD");
    host::PickList(dtsMod, "CDMODPGTO", host::CatalogText(msgPadrao, "MODALIDADE"), false,
                   Cli_ped14001::stModalidade);
    showListCounts();
}

// Products are always read for one price table.
void TfrmCadAuto::readProducts() {
    if (host::IsBlank(medPreco.text())) fail(medPreco, "PRECO_N_INF");
    frame::ReadList(connection(), methods::GetProd, {medPreco.text(), "T"}, cdsProd);
    if (cdsProd.isEmpty()) fail(rbtLProd, "PROD_N_CAD");
}

void TfrmCadAuto::sbtProdClick(ui::Control&) {
    readProducts();
    cdsProd.fieldByName("IDMARCADO").setVisible(true);
    host::PickList(dtsProd, "CDPRODUTO", host::CatalogText(msgPadrao, "PRODUTO"), false,
                   Cli_ped14001::stProd);
    showListCounts();
}

// The range lookups offer the same products without the mark column.
void TfrmCadAuto::btpPesqProdInicialBeforePesq(ui::LookupButton&, bool&) {
    readProducts();
    cdsProd.fieldByName("IDMARCADO").setVisible(false);
}

void TfrmCadAuto::btpPesqProdFinalBeforePesq(ui::LookupButton&, bool&) {
    readProducts();
    cdsProd.fieldByName("IDMARCADO").setVisible(false);
}

void TfrmCadAuto::btpPesqProdInicialAfterPesq(ui::LookupButton&) {
    medProdIni.setText(cdsProd.fieldByName("CDARVPROD").asString());
    edtNmProdIni.setText(cdsProd.fieldByName("NMPRODUTO").asString());
}

void TfrmCadAuto::btpPesqProdFinalAfterPesq(ui::LookupButton&) {
    medProdFin.setText(cdsProd.fieldByName("CDARVPROD").asString());
    edtNmProdFin.setText(cdsProd.fieldByName("NMPRODUTO").asString());
}

}  // namespace pedweb::screens
