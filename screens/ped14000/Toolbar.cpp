// The toolbar of PED14000: the current list, the enabling rule and the
// commands Include, Change, Delete, Search, Confirm, Cancel and Print.
#include "../Cli_ped14000.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14000::msg;
}  // namespace

using data::DataSetState;

TfrmPedWebService::CurrentList TfrmPedWebService::currentList() {
    ui::Page* page = pgcPadrao.activePage();
    if (page == &tshPadrao || page == &tshFormulario) return {&cdsPedidoWeb, &dtsPadrao, true};
    if (page != &tshDados) return {};
    ui::Page* sub = pgcDados.activePage();
    if (sub == &tshCliente) return {&cdsCliePedWeb, &dtsCliePedWeb};
    if (sub == &tshProduto && pgcProdutos.activePage() == &tshProd)
        return {&cdsProdPedWeb, &dtsProdPedWeb};
    if (sub == &tshProduto && pgcProdutos.activePage() == &tshFoto)
        return {&cdsFotoPedWeb, &dtsFotoPedWeb};
    if (sub == &tshModPgto) return {&cdsModPedWeb, &dtsModPedWeb};
    if (sub == &tshPedidos && pgcPedidos.activePage() == &tshPed)
        return {&cdsPedPedWeb, &dtsPedPedWeb};
    if (sub == &tshPedidos && pgcPedidos.activePage() == &tshItem)
        return {&cdsItemPedWeb, &dtsItemPedWeb};
    return {};
}

namespace {

// The menu entries follow their buttons, in the order the rule gives.
void copyToMenus(TfrmPedWebService& s) {
    s.mnuConfirmar.setEnabled(s.sbtConfirmar.enabled());
    s.mnuCancelar.setEnabled(s.sbtCancelar.enabled());
    s.mnuCadAuto.setEnabled(s.sbtCadAuto.enabled());
    s.mnuIncluir.setEnabled(s.sbtIncluir.enabled());
    s.mnuAlterar.setEnabled(s.sbtAlterar.enabled());
    s.mnuExcluir.setEnabled(s.sbtExcluir.enabled());
    s.mnuProcurar.setEnabled(s.sbtProcurar.enabled());
    s.mnuVerificar.setEnabled(s.sbtVerificar.enabled());
}

}  // namespace

void TfrmPedWebService::ControlButtons(data::DataSource& source) {
    const DataSetState state = source.state();
    const data::ClientDataSet* ds = source.dataSet();
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    const bool browsing = state == DataSetState::Browse;
    const bool hasRecords = browsing && ds && !ds->isEmpty();
    sbtConfirmar.setEnabled(editing);
    sbtCancelar.setEnabled(editing);
    sbtCadAuto.setEnabled(browsing);
    sbtIncluir.setEnabled(browsing);
    for (ui::ToolbarButton* b : {&sbtAlterar, &sbtExcluir, &sbtProcurar, &sbtVerificar})
        b->setEnabled(hasRecords);
    // Records that could not be read (the server was down at opening) can
    // be asked for again: the list is empty for want of an answer.
    if (!editing && ds == &cdsPedidoWeb && !recordsRead_) sbtVerificar.setEnabled(true);
    copyToMenus(*this);
    dbnPadrao.setEnabled(browsing);
    dbnPadrao.setDataSource(&source);
    dbtNome.setDataSource(&source);
}

// The order and item lists only show: search, refresh and the automatic
// registration stay on, the edit commands off.
void TfrmPedWebService::fixedListButtons(data::DataSource& source) {
    for (ui::ToolbarButton* b : {&sbtCadAuto, &sbtProcurar, &sbtVerificar}) b->setEnabled(true);
    for (ui::ToolbarButton* b :
         {&sbtConfirmar, &sbtCancelar, &sbtIncluir, &sbtAlterar, &sbtExcluir})
        b->setEnabled(false);
    copyToMenus(*this);
    dbnPadrao.setEnabled(source.state() == DataSetState::Browse);
    dbnPadrao.setDataSource(&source);
    dbtNome.setDataSource(&source);
}

void TfrmPedWebService::dtsPadraoStateChange(data::DataSource&) {
    ControlButtons(dtsPadrao);
    tshFormulario.setEnabled(!cdsPedidoWeb.isEmpty());
    const bool reachable = !cdsPedidoWeb.isEmpty() && !cdsPedidoWeb.editing();
    tshDados.setEnabled(reachable);
    sbtCadAuto.setEnabled(reachable);
    mnuProdutos.setEnabled(tshFormulario.enabled());
    mnuCadAuto.setEnabled(sbtCadAuto.enabled());
}

void TfrmPedWebService::sbtIncluirClick(ui::Control& sender) {
    CurrentList list = currentList();
    if (!list.dataSet) return;
    // A detail row is inserted where the user is, so Cancel returns there.
    if (list.header)
        TBaseGridScreen::sbtIncluirClick(sender);
    else
        list.dataSet->insert();
    ControlButtons(*list.source);
}

void TfrmPedWebService::sbtAlterarClick(ui::Control& sender) {
    CurrentList list = currentList();
    if (!list.dataSet) return;
    if (list.header)
        TBaseGridScreen::sbtAlterarClick(sender);
    else
        list.dataSet->edit();
    ControlButtons(*list.source);
}

void TfrmPedWebService::sbtExcluirClick(ui::Control&) {
    CurrentList list = currentList();
    // A web service goes with every list attached to it: the question says so.
    const host::DialogButton answer =
        list.header ? host::CatalogAskWithDetail(
                          msgMensagensPadroes, host::standard::Excl,
                          "O web-service será excluído com todos os seus clientes, produtos, "
                          "fotos e modalidades de pagamento.")
                    : host::CatalogAsk(msgMensagensPadroes, host::standard::Excl);
    if (answer != host::DialogButton::Yes) return;
    list = currentList();
    if (!list.dataSet) return;
    list.dataSet->deleteRecord();
    if (list.header) dtsPadraoStateChange(dtsPadrao);
    ControlButtons(*list.source);
}

void TfrmPedWebService::sbtProcurarClick(ui::Control& sender) {
    CurrentList list = currentList();
    if (!list.dataSet) return;
    if (list.header)
        TBaseGridScreen::sbtProcurarClick(sender);
    else
        host::SearchDataSet(*list.dataSet);
}

void TfrmPedWebService::sbtConfirmarClick(ui::Control&) {
    CurrentList list = currentList();
    if (list.dataSet && list.dataSet->editing()) list.dataSet->post();
}

void TfrmPedWebService::sbtCancelarClick(ui::Control&) {
    if (host::CatalogAsk(msgMensagensPadroes, host::standard::Canc) != host::DialogButton::Yes) return;
    CurrentList list = currentList();
    if (!list.dataSet) return;
    if (list.header) {
        if (!cdsPedidoWeb.editing()) return;
        cdsPedidoWeb.cancel();
        dtsPadraoStateChange(dtsPadrao);
    } else {
        list.dataSet->cancel();
    }
}

void TfrmPedWebService::sbtImprimirClick(ui::Control&) {
    host::OpenScreenByCode("PED05001");
}

void TfrmPedWebService::HabilitaCampos() {
    const data::Field* field = dbgMod.selectedField();
    const DataSetState state = dtsModPedWeb.state();
    const bool open = state == DataSetState::Browse || state == DataSetState::Edit;
    const bool hasMode = !host::IsBlank(cdsModPedWebCDMODPGTO.asString());
    const bool hasReceipt = !host::IsBlank(cdsModPedWebCDTIPORECE.asString());
    bool editable = true;
    if (field == &cdsModPedWebCDTIPORECE || field == &cdsModPedWebCDFORMPGTO)
        editable = open && hasMode;
    else if (field == &cdsModPedWebVRTAXAADMI || field == &cdsModPedWebNRDIASADMI)
        editable = open && hasMode && hasReceipt;
    dbgMod.setOption(ui::GridOption::Editing, editable);
}

void TfrmPedWebService::dtsProdPedWebStateChange(data::DataSource&) {
    if (cdsProdPedWeb.isEmpty() || cdsProdPedWeb.editing()) {
        tshFoto.setEnabled(false);
        if (pgcProdutos.activePage() == &tshFoto) pgcProdutos.setActivePage(tshProd);
    } else {
        tshFoto.setEnabled(true);
    }
    ControlButtons(dtsProdPedWeb);
}

void TfrmPedWebService::dtsFotoPedWebStateChange(data::DataSource&) {
    ControlButtons(dtsFotoPedWeb);
}

void TfrmPedWebService::dtsPedPedWebStateChange(data::DataSource&) {
    fixedListButtons(dtsPedPedWeb);
}

void TfrmPedWebService::dtsItemPedWebStateChange(data::DataSource&) {
    fixedListButtons(dtsItemPedWeb);
}

}  // namespace pedweb::screens
