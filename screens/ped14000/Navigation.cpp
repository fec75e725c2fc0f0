// Page navigation of PED14000: what each page and sub-page reads for the
// current parameter record, the refresh command and the two menu entries.
#include "../Cli_ped14000.h"
#include "frame/RemoteProtocol.h"

namespace pedweb::screens {

std::string TfrmPedWebService::nrSeq() const {
    // Read from the current row on each call, so the requests built with it follow the cursor of
    // the parameter records.
    return cdsPedidoWebNRSEQWEBSERVICE.asString();
}

void TfrmPedWebService::readClientPage() {
    frame::ServerRead read(netWebService);
    // The auxiliary clients are read only when the record is flagged S. Otherwise cdsClieAux is
    // not touched and keeps whatever it held.
    if (cdsPedidoWebIDUTTABELAAUX.asString() == "S")
        read.load(methods::GetClieAux, {nrSeq()}, cdsClieAux);
    read.load(methods::GetCliePedWeb, {nrSeq(), "T"}, cdsCliePedWeb);
}

void TfrmPedWebService::readProductPage(bool withPhotos) {
    // Clearing the mark here stops the sub-page changes from reading the products again until
    // something sets it.
    productsStale_ = false;
    frame::ServerRead read(netWebService);
    if (cdsPedidoWebIDUTTABELAAUX.asString() == "S")
        read.load(methods::GetProdAux, {nrSeq()}, cdsProdAux);
    read.load(methods::GetProdPedWeb, {nrSeq(), "T", cdsPedidoWebCDPRECOBASE.asString()},
              cdsProdPedWeb);
    // The photos come after the products because their request names the current product row,
    // which exists only once the product list has been loaded.
    if (withPhotos)
        read.load(methods::GetFotoPedWeb,
                  {nrSeq(), cdsProdPedWebCDPRODUTO.asString(), "T"}, cdsFotoPedWeb);
}

void TfrmPedWebService::readPhotos() {
    // Takes the product from the current row of cdsProdPedWeb, so that list must already be up to
    // date; readProductPage(true) is the call that refreshes both.
    frame::ReadList(netWebService, methods::GetFotoPedWeb,
                    {nrSeq(), cdsProdPedWebCDPRODUTO.asString(), "T"},
                    cdsFotoPedWeb);
}

void TfrmPedWebService::readPaymentModes() {
    frame::ReadList(netWebService, methods::GetModPedWeb, {nrSeq(), "T"}, cdsModPedWeb);
}

void TfrmPedWebService::readOrders() {
    frame::ReadList(netWebService, methods::GetPedPedWeb, {nrSeq(), "T"}, cdsPedPedWeb);
}

void TfrmPedWebService::readItems() {
    // The items belong to the order row the cursor is on, so the orders have to be read before
    // them.
    frame::ReadList(netWebService, methods::GetItemPedWeb,
                    {nrSeq(), cdsPedPedWebNRPEDIDO.asString(), "T"}, cdsItemPedWeb);
}

// The data page's list, by its current sub-page; the photo page reads only
// the photos of the product row the user is on.
void TfrmPedWebService::readDataPage() {
    // The order of the tests matters for the products. On the photo page with productsStale_ set,
    // products and photos are both read and the mark is cleared, so a second refresh there falls
    // through to readPhotos alone. The product list page is read whether or not the mark is set.
    ui::Page* page = pgcDados.activePage();
    if (page == &tshCliente)
        readClientPage();
    else if (page == &tshProduto && pgcProdutos.activePage() == &tshProd)
        readProductPage(false);
    else if (page == &tshProduto && productsStale_)
        readProductPage(true);
    else if (page == &tshProduto)
        readPhotos();
    else if (page == &tshModPgto)
        readPaymentModes();
    else if (page == &tshPedidos && pgcPedidos.activePage() == &tshPed)
        readOrders();
    else if (page == &tshPedidos)
        readItems();
}

void TfrmPedWebService::pgcPadraoChange(ui::Control&) {
    ui::Page* page = pgcPadrao.activePage();
    const bool header = page == &tshPadrao || page == &tshFormulario;
    mnuMeta.setChecked(page == &tshPadrao);
    mnuProdutos.setChecked(page == &tshFormulario);
    if (header) ControlButtons(dtsPadrao);
    // Changing a record is offered only on the two header pages, with a record present and no edit
    // under way. It is decided after ControlButtons so that this result stands, and the toolbar
    // button then copies the menu entry.
    mnuAlterar.setEnabled(header && cdsPedidoWeb.state() == data::DataSetState::Browse &&
                          !cdsPedidoWeb.isEmpty());
    sbtAlterar.setEnabled(mnuAlterar.enabled());
    if (page == &tshDados) {
        // Entering the data page from outside re-reads the products before
        // their photos.
        if (pgcDados.activePage() == &tshProduto && pgcProdutos.activePage() != &tshProd)
            readProductPage(true);
        else
            readDataPage();
    }
    applyAuxiliaryRule();
}

void TfrmPedWebService::sbtVerificarClick(ui::Control&) {
    ui::Page* page = pgcPadrao.activePage();
    if (page == &tshPadrao) {
        frame::ReadList(netWebService, methods::GetPedidoWeb, {"T"}, cdsPedidoWeb);
        // Only the first read from this page updates the buttons here; later refreshes skip it.
        if (!recordsRead_) {
            recordsRead_ = true;
            ControlButtons(dtsPadrao);
        }
    } else if (page == &tshFormulario) {
        // The key is taken before the read replaces the rows, then used to return to the same
        // record, so the form does not jump to another one. With no current key there is nothing
        // to look for.
        const std::string kept = nrSeq();
        frame::ReadList(netWebService, methods::GetPedidoWeb, {"T"}, cdsPedidoWeb);
        if (!kept.empty()) cdsPedidoWeb.locate("NRSEQWEBSERVICE", kept, true);
    } else if (page == &tshDados) {
        readDataPage();
    }
    applyAuxiliaryRule();
}

void TfrmPedWebService::pgcDadosChange(ui::Control&) {
    readDataPage();
}

void TfrmPedWebService::pgcProdutosChange(ui::Control&) {
    // Entering the photos reads them for the current product row. Going back to the list costs a
    // server read only when the products are marked stale; otherwise just the buttons are switched
    // to the product list.
    if (pgcProdutos.activePage() == &tshFoto)
        readPhotos();
    else if (productsStale_)
        readProductPage(false);
    else
        ControlButtons(dtsProdPedWeb);
}

void TfrmPedWebService::pgcPedidosChange(ui::Control&) {
    if (pgcPedidos.activePage() == &tshPed)
        readOrders();
    else
        readItems();
}

void TfrmPedWebService::mnuMetaClick(ui::Control&) {
    pgcPadrao.setActivePage(tshPadrao);
    mnuMeta.setChecked(true);
    mnuProdutos.setChecked(false);
    // The handler is called directly, so the page's reads and button states do not depend on
    // setActivePage raising a change event.
    pgcPadraoChange(pgcPadrao);
}

void TfrmPedWebService::mnuProdutosClick(ui::Control&) {
    pgcPadrao.setActivePage(tshFormulario);
    mnuMeta.setChecked(false);
    mnuProdutos.setChecked(true);
    pgcPadraoChange(pgcPadrao);
}

}  // namespace pedweb::screens
