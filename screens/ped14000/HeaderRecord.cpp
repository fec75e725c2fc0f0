// The web-service parameter record of PED14000: its number check, the
// checks before a post, what follows a post, delete, cancel, insert and
// scroll, and the order-type group.
#include "../Cli_ped14000.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14000::msg;
}  // namespace

using data::DataSetState;

// Guides a web-service record through insert, check, post, delete and cancel, keeping pages,
// number box and order-type group in step with it. An insert opens the number and disables the
// list page; a post or cancel reverses both. Before a post the checks run in order, and an
// exception from one stops the post, after which the change is written to the server. showPage
// calls onChange by hand so that a switch made in code has the same effects as a user's, and does
// nothing if the page is already active.
void TfrmPedWebService::showPage(ui::PageControl& pages, ui::Page& page) {
    if (pages.activePage() == &page) return;
    pages.setActivePage(page);
    if (pages.onChange) pages.onChange(pages);
}

void TfrmPedWebService::focusOn(ui::Control& control) {
    // Show every page that holds the control, outermost first.
    std::vector<ui::Page*> chain;
    // Inserting at the front reverses the walk: a control on an inner page inside an outer one
    // gives outer, then inner.
    for (ui::Control* c = control.parent(); c; c = c->parent())
        if (auto* page = dynamic_cast<ui::Page*>(c)) chain.insert(chain.begin(), page);
    for (ui::Page* page : chain)
        if (auto* pages = dynamic_cast<ui::PageControl*>(page->parent())) showPage(*pages, *page);
    setFocus(control);
}

void TfrmPedWebService::lockNumberEdit(bool locked) {
    dbeNRSEQWEBSERVICE.setEnabled(!locked);
    dbeNRSEQWEBSERVICE.setColor(locked ? ui::colors::BtnFace : ui::colors::Info);
}

// Checks the number only while the record is being edited. A blank number is an error when
// required and is otherwise let through, so a user may leave the empty box.
void TfrmPedWebService::Vd_WebService(bool required) {
    if (!cdsPedidoWeb.editing()) return;
    data::Field& number = cdsPedidoWebNRSEQWEBSERVICE;
    const bool blank = host::IsBlank(number.asString());
    try {
        if (blank && required) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Cd_inf));
        if (!blank) {
            // The code is padded before the search, so the number looked up and the number stored
            // have the same form.
            number.setAsString(host::PadCode(number.asString(), 4));
            // Only a new record is searched for, since an existing one would find itself and be
            // refused as a duplicate.
            if (cdsPedidoWeb.state() == DataSetState::Insert) {
                frame::ReadList(netWebService, methods::GetPedidoWeb, {number.asString()}, cdsVdPedWeb);
                if (!cdsVdPedWeb.isEmpty())
                    host::RaiseUserError(host::CatalogText(msgPadrao, msg::Web_cad));
            }
        }
    } catch (...) {
        // The focus goes to the number box for any failure, including one of the server read, and
        // rethrowing keeps a post from going on.
        focusOn(dbeNRSEQWEBSERVICE);
        throw;
    }
}

void TfrmPedWebService::cdsPedidoWebBeforePost(data::ClientDataSet&) {
    // An empty flag becomes "N" before storing, because applyAuxiliaryRule acts only on "S" or
    // "N".
    if (cdsPedidoWebIDUTTABELAAUX.asString().empty())
        cdsPedidoWebIDUTTABELAAUX.setAsString("N");
    Vd_WebService(true);
    if (host::IsBlank(cdsPedidoWebDSWEBSERVICE.asString())) {
        focusOn(dbeDSWEBSERVICE);
        host::RaiseUserError(host::CatalogText(msgPadrao, msg::Nm_inf));
    }
    Vd_Fili();
    Vd_Vend();
    Vd_TpOp();
    Vd_TbPr(true);
    Vd_MoPg();
    Vd_Oper();
    if (cdsPedidoWebIDTIPOPEDIDOWEB.asString().empty())
        cdsPedidoWebIDTIPOPEDIDOWEB.setAsString("1");
}

void TfrmPedWebService::cdsPedidoWebAfterPost(data::ClientDataSet&) {
    try {
        // The steps after the write are handed over as a function, so the list page opens again
        // and the check button's work is run from there.
        frame::WriteChanges(netWebService, cdsPedidoWeb, methods::SetPedidoWeb, [this] {
            lockNumberEdit(true);
            tshPadrao.setEnabled(true);
            sbtVerificarClick(sbtVerificar);
        });
    } catch (...) {
        // The refused change is gone: the record browses again, so the list
        // page must not stay out of reach nor the number open for typing.
        if (!cdsPedidoWeb.editing()) {
            lockNumberEdit(true);
            tshPadrao.setEnabled(true);
        }
        throw;
    }
}

void TfrmPedWebService::cdsPedidoWebAfterDelete(data::ClientDataSet&) {
    frame::WriteChanges(netWebService, cdsPedidoWeb, methods::SetPedidoWeb, [this] {
        showPage(pgcPadrao, tshPadrao);
        sbtVerificarClick(sbtVerificar);
    });
}

void TfrmPedWebService::cdsPedidoWebAfterCancel(data::ClientDataSet&) {
    // Drops the pending changes as well, so a cancelled record leaves nothing for a later write to
    // send.
    cdsPedidoWeb.cancelUpdates();
    lockNumberEdit(true);
    tshPadrao.setEnabled(true);
    showPage(pgcPadrao, tshPadrao);
}

void TfrmPedWebService::cdsPedidoWebAfterInsert(data::ClientDataSet&) {
    if (!tshFormulario.enabled()) tshFormulario.setEnabled(true);
    if (pgcPadrao.activePage() == &tshPadrao) {
        // The page handler is held back here, so the switch to the form does not run it in the
        // middle of an insert.
        ui::SuspendHandler keep(pgcPadrao.onChange);
        pgcPadrao.setActivePage(tshFormulario);
    }
    // The box must be enabled before it can take the focus.
    lockNumberEdit(false);
    setFocus(dbeNRSEQWEBSERVICE);
    tshPadrao.setEnabled(false);
    showOrderType();
}

void TfrmPedWebService::showOrderType() {
    // Without this, setting the group would run its click handler and put a record that is only
    // being viewed into edit.
    ui::SuspendHandler keep(rdgTpPedidoWeb.onClick);
    const std::string kind = cdsPedidoWebIDTIPOPEDIDOWEB.asString();
    // A new record shows what its post will store ("1"), not the choice of
    // the record the user came from.
    const bool fresh = kind.empty() && cdsPedidoWeb.state() == data::DataSetState::Insert;
    if (kind == "1" || fresh)
        rdgTpPedidoWeb.setItemIndex(1);
    else if (kind == "2")
        rdgTpPedidoWeb.setItemIndex(0);
}

void TfrmPedWebService::cdsPedidoWebAfterScroll(data::ClientDataSet&) {
    applyAuxiliaryRule();
    showOrderType();
}

void TfrmPedWebService::cdsPedidoWebAfterOpen(data::ClientDataSet&) {
    showOrderType();
}

// Group positions and stored values run opposite ways: position 0 stores "2" and position 1 stores
// "1", the reverse of showOrderType. With no choice made the field keeps its value.
void TfrmPedWebService::setOrderTypeFromGroup() {
    data::Field& kind = cdsPedidoWebIDTIPOPEDIDOWEB;
    if (rdgTpPedidoWeb.itemIndex() == 0)
        kind.setAsString("2");
    else if (rdgTpPedidoWeb.itemIndex() == 1)
        kind.setAsString("1");
}

void TfrmPedWebService::rdgTpPedidoWebClick(ui::Control&) {
    if (cdsPedidoWeb.isEmpty())
        cdsPedidoWeb.append();
    else
        cdsPedidoWeb.edit();
    setOrderTypeFromGroup();
}

// The incoming text is ignored; the value comes from the group.
void TfrmPedWebService::cdsPedidoWebIDTIPOPEDIDOWEBSetText(data::Field&, const std::string&) {
    setOrderTypeFromGroup();
}

void TfrmPedWebService::dbeNRSEQWEBSERVICEExit(ui::Control&) {
    Vd_WebService(false);
}

void TfrmPedWebService::dbgPadraoColExit(ui::Control&) {
    if (dbgPadrao.selectedField() == &cdsPedidoWebNRSEQWEBSERVICE) Vd_WebService(false);
}

}  // namespace pedweb::screens
