// The product list of PED14000: products attached to the current web service
// by product-tree code or by lookup in the web service's price table,
// checked against the host database and for duplicates.
#include "../Cli_ped14000.h"
#include "ListHelpers.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"

namespace pedweb::screens {

using data::DataSetState;

namespace {

constexpr const char* kTreeCode = "CDARVPROD";

void copyFields(data::ClientDataSet& to, const data::ClientDataSet& from,
                std::initializer_list<const char*> names) {
    for (const char* name : names) to.fieldByName(name).setValue(from.fieldByName(name).value());
}

}  // namespace

void TfrmPedWebService::Vd_CdProd(bool required) {
    if (!cdsProdPedWeb.editing()) return;
    data::ClientDataSet& row = cdsProdPedWeb;
    const std::string code = row.fieldByName(kTreeCode).asString();
    try {
        if (host::IsBlank(code)) {
            if (required) host::RaiseUserError(host::CatalogText(msgPadrao, "Prod_inf"));
            return;
        }
        qryValidaProd.Close();
        qryValidaProd.ParamByName("P_CDARVPROD").setAsString(code);
        qryValidaProd.Open();
        if (qryValidaProd.IsEmpty()) host::RaiseUserError(host::CatalogText(msgPadrao, "Prod_cad"));
        for (const char* name : {"CDPRODUTO", "NMPRODUTO"})
            row.fieldByName(name).setAsString(qryValidaProd.FieldByName(name).asString());
        if (row.state() == DataSetState::Insert) {
            frame::ReadList(netWebService, methods::GetProdPedWeb,
                            {nrSeq(), row.fieldByName("CDPRODUTO").asString(),
                             cdsPedidoWeb.fieldByName("CDPRECOBASE").asString()},
                            cdsVdProdPedWeb);
            if (!cdsVdProdPedWeb.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, "Prod_ja_cad"));
        }
    } catch (...) {
        focusOn(dbgProduto);
        if (!lists::selectedIs(dbgProduto, kTreeCode)) dbgProduto.setSelectedField(kTreeCode);
        throw;
    }
}

void TfrmPedWebService::cdsProdPedWebBeforePost(data::ClientDataSet&) {
    Vd_CdProd(true);
    cdsProdPedWeb.fieldByName("NRSEQWEBSERVICE").setAsString(nrSeq());
}

void TfrmPedWebService::cdsProdPedWebAfterInsert(data::ClientDataSet&) {
    setFocus(dbgProduto);
    dbgProduto.setSelectedField(kTreeCode);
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
    for (const char* name : {"NMPRODUTO", "CDPRODUTO", "SGUNIDADE", "VRITEPREBASE", "DTINIVALIPB",
                             "DTFIMVALIPB", "VRTOTALPROMO", "DTINIPROMO", "DTFINPROMO", "DSRESUMO"})
        cdsProdPedWeb.fieldByName(name).clear();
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
    if (lists::selectedIs(dbgProduto, kTreeCode)) Vd_CdProd(false);
}

void TfrmPedWebService::dbgProdutoEditButtonClick(ui::Control&) {
    if (!lists::selectedIs(dbgProduto, kTreeCode)) return;
    const std::string priceTable = cdsPedidoWeb.fieldByName("CDPRECOBASE").asString();
    if (host::IsBlank(priceTable)) {
        focusOn(dbeCDPRECOBASE);
        host::RaiseUserError(host::CatalogText(msgPadrao, "PrBs_N_inf"));
    }
    frame::ReadList(netWebService, methods::GetProd, {priceTable, "T"}, cdsProd);
    if (!host::LookupDialog(dtsProd, host::CatalogText(msgPadrao, "Prod"), false, true)) return;
    if (cdsProdPedWeb.state() == DataSetState::Browse) cdsProdPedWeb.edit();
    // The code first: its change handler clears what the old product left.
    // Missing values of the list stay empty rather than becoming zero.
    copyFields(cdsProdPedWeb, cdsProd,
               {kTreeCode, "CDPRODUTO", "NMPRODUTO", "SGUNIDADE", "VRITEPREBASE", "DTINIVALIPB"});
    cdsProdPedWeb.fieldByName("DSRESUMO").setValue(cdsProd.fieldByName("DSOBSNUTR").value());
    // The price's end of validity comes only with a promotion.
    if (!host::IsBlank(cdsProd.fieldByName("VRTOTALPROMO").asString()))
        copyFields(cdsProdPedWeb, cdsProd,
                   {"DTFIMVALIPB", "VRTOTALPROMO", "DTINIPROMO", "DTFINPROMO"});
}

}  // namespace pedweb::screens
