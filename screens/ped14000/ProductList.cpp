// The product list of PED14000: products attached to the current web service
// by product-tree code or by lookup in the web service's price table,
// checked against the host database and for duplicates.
#include "../Cli_ped14000.h"
#include "ListHelpers.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14000::msg;
}  // namespace

using data::DataSetState;

namespace {

// Copies each pair's value: (to, from).
void copyValues(std::initializer_list<std::pair<data::Field*, const data::Field*>> pairs) {
    for (auto [to, from] : pairs) to->setValue(from->value());
}

}  // namespace

void TfrmPedWebService::Vd_CdProd(bool required) {
    if (!cdsProdPedWeb.editing()) return;
    data::ClientDataSet& row = cdsProdPedWeb;
    const std::string code = cdsProdPedWebCDARVPROD.asString();
    try {
        if (host::IsBlank(code)) {
            if (required) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Prod_inf));
            return;
        }
        qryValidaProd.Close();
        qryValidaProd.ParamByName("P_CDARVPROD").setAsString(code);
        qryValidaProd.Open();
        if (qryValidaProd.IsEmpty()) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Prod_cad));
        cdsProdPedWebCDPRODUTO.setAsString(qryValidaProd.FieldByName("CDPRODUTO").asString());
        cdsProdPedWebNMPRODUTO.setAsString(qryValidaProd.FieldByName("NMPRODUTO").asString());
        if (row.state() == DataSetState::Insert) {
            frame::ReadList(netWebService, methods::GetProdPedWeb,
                            {nrSeq(), cdsProdPedWebCDPRODUTO.asString(),
                             cdsPedidoWebCDPRECOBASE.asString()},
                            cdsVdProdPedWeb);
            if (!cdsVdProdPedWeb.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, msg::Prod_ja_cad));
        }
    } catch (...) {
        focusOn(dbgProduto);
        if (!lists::selectedIs(dbgProduto, cdsProdPedWebCDARVPROD))
            dbgProduto.setSelectedField(cdsProdPedWebCDARVPROD.name());
        throw;
    }
}

void TfrmPedWebService::cdsProdPedWebBeforePost(data::ClientDataSet&) {
    Vd_CdProd(true);
    cdsProdPedWebNRSEQWEBSERVICE.setAsString(nrSeq());
}

void TfrmPedWebService::cdsProdPedWebAfterInsert(data::ClientDataSet&) {
    setFocus(dbgProduto);
    dbgProduto.setSelectedField(cdsProdPedWebCDARVPROD.name());
}

void TfrmPedWebService::cdsProdPedWebAfterPost(data::ClientDataSet&) {
    // The saved row shows its date of change and footer at once.
    frame::WriteChanges(netWebService, cdsProdPedWeb, methods::SetProdWeb, [this] {
        frame::RefreshSavedRow(netWebService, methods::GetProdPedWeb,
                               {nrSeq(), cdsProdPedWeb.fieldByName("CDPRODUTO").asString(),
                                cdsPedidoWeb.fieldByName("CDPRECOBASE").asString()},
                               cdsProdPedWeb);
    });
}

void TfrmPedWebService::cdsProdPedWebAfterDelete(data::ClientDataSet&) {
    frame::WriteChanges(netWebService, cdsProdPedWeb, methods::SetProdWeb,
                        [this] { sbtVerificarClick(sbtVerificar); });
}

// A new code invalidates everything that was taken from the old product.
void TfrmPedWebService::cdsProdPedWebCDARVPRODChange(data::Field&) {
    for (data::Field* field :
         {&cdsProdPedWebNMPRODUTO, &cdsProdPedWebCDPRODUTO, &cdsProdPedWebSGUNIDADE,
          &cdsProdPedWebVRITEPREBASE, &cdsProdPedWebDTINIVALIPB, &cdsProdPedWebDTFIMVALIPB,
          &cdsProdPedWebVRTOTALPROMO, &cdsProdPedWebDTINIPROMO, &cdsProdPedWebDTFINPROMO,
          &cdsProdPedWebDSRESUMO})
        field->clear();
}

void TfrmPedWebService::cdsProdPedWebIDATUALIZADOGetText(data::Field& field, std::string& text,
                                                         bool) {
    text = lists::yesNoText(msgPadrao, cdsProdPedWeb, field);
}

void TfrmPedWebService::cdsProdPedWebIDATUALIZADOSetText(data::Field& field,
                                                         const std::string& text) {
    lists::setYesNo(msgPadrao, field, text);
}

void TfrmPedWebService::dbgProdutoColExit(ui::Control&) {
    if (lists::selectedIs(dbgProduto, cdsProdPedWebCDARVPROD)) Vd_CdProd(false);
}

void TfrmPedWebService::dbgProdutoEditButtonClick(ui::Control&) {
    if (!lists::selectedIs(dbgProduto, cdsProdPedWebCDARVPROD)) return;
    const std::string priceTable = cdsPedidoWebCDPRECOBASE.asString();
    if (host::IsBlank(priceTable)) {
        focusOn(dbeCDPRECOBASE);
        host::RaiseUserError(host::CatalogText(msgPadrao, msg::PrBs_N_inf));
    }
    frame::ReadList(netWebService, methods::GetProd, {priceTable, "T"}, cdsProd);
    if (!host::LookupDialog(dtsProd, host::CatalogText(msgPadrao, msg::Prod), false, true)) return;
    if (cdsProdPedWeb.state() == DataSetState::Browse) cdsProdPedWeb.edit();
    // The code first: its change handler clears what the old product left.
    // Missing values of the list stay empty rather than becoming zero.
    copyValues({{&cdsProdPedWebCDARVPROD, &cdsProdCDARVPROD},
                {&cdsProdPedWebCDPRODUTO, &cdsProdCDPRODUTO},
                {&cdsProdPedWebNMPRODUTO, &cdsProdNMPRODUTO},
                {&cdsProdPedWebSGUNIDADE, &cdsProdSGUNIDADE},
                {&cdsProdPedWebVRITEPREBASE, &cdsProdVRITEPREBASE},
                {&cdsProdPedWebDTINIVALIPB, &cdsProdDTINIVALIPB}});
    cdsProdPedWebDSRESUMO.setValue(cdsProdDSOBSNUTR.value());
    // The price's end of validity comes only with a promotion.
    if (!host::IsBlank(cdsProdVRTOTALPROMO.asString()))
        copyValues({{&cdsProdPedWebDTFIMVALIPB, &cdsProdDTFIMVALIPB},
                    {&cdsProdPedWebVRTOTALPROMO, &cdsProdVRTOTALPROMO},
                    {&cdsProdPedWebDTINIPROMO, &cdsProdDTINIPROMO},
                    {&cdsProdPedWebDTFINPROMO, &cdsProdDTFINPROMO}});
}

}  // namespace pedweb::screens
