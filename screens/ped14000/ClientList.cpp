// The client list of PED14000: clients attached to the current web service
// by registration number or by lookup, checked against the host database
// and for duplicates.
#include "../Cli_ped14000.h"
#include "ListHelpers.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "ui/EditMask.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14000::msg;
}  // namespace

using Cli_ped14000::stCdClie;
using Cli_ped14000::stIns;
using data::DataSetState;

namespace {

// The registration number as the mask of its person type shows it.
std::string maskedNumber(const data::Field& personType, const data::Field& number) {
    // The mask follows the person type, so the shown text depends on two fields of the same row:
    // passing the type of one data set with the number of another would format the number wrongly.
    return ui::formatMaskText(host::PersonDocumentMask(personType.asString()), number.asString());
}

}  // namespace

// Resolves the typed registration number to a client and fills the row from it. Leaving the number
// column calls it with required false, so a blank number passes there; cdsCliePedWebBeforePost
// calls it with true, so a blank number raises an error and the row is not posted.
void TfrmPedWebService::Vd_Cliente(bool required) {
    // A row that is only browsed has nothing to validate, so leaving the column then runs no query
    // and writes no field.
    if (!cdsCliePedWeb.editing()) return;
    data::ClientDataSet& row = cdsCliePedWeb;
    data::Field& code = cdsCliePedWebCDCLIENTE;
    // stIns becomes the normalised number that the query is given, while the field keeps the text
    // as entered. stCdClie holds the code as it stood before the lookup below can fill it.
    stIns = cdsCliePedWebNRINSJURCLIE.asString();
    stCdClie = code.asString();
    host::NormalizeDocument(stIns);
    const bool blank = host::IsBlank(cdsCliePedWebNRINSJURCLIE.asString());
    try {
        if (blank && required) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Cliente_inf));
        if (blank) return;
        // A code is blank here when the number has just changed, since the number's change handler
        // clears it. A client picked in the lookup dialog already has its code, so the query is
        // skipped for it.
        if (host::IsBlank(code.asString())) {
            qryCdCliente.Close();
            qryCdCliente.ParamByName("P_NRINSJURCLIE").setAsString(stIns);
            qryCdCliente.Open();
            if (qryCdCliente.IsEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, msg::Cliente_N_cad));
            // Only the first row is used. The query orders by NMRAZSOCCLIE, so if two active
            // clients shared a number, the one whose name sorts first would be taken.
            code.setAsString(qryCdCliente.FieldByName("CDCLIENTE").asString());
            // Fills only what is blank, so an e-mail typed by the user survives the lookup. The
            // target's own name picks the source column: a field added to this list must also be a
            // column of qryCdCliente.
            for (data::Field* target : {&cdsCliePedWebIDTPIJURCLIE, &cdsCliePedWebNMRAZSOCCLIE,
                                        &cdsCliePedWebNMFANTCLIE, &cdsCliePedWebDSEMAILCLIE}) {
                if (host::IsBlank(target->asString()))
                    target->setAsString(qryCdCliente.FieldByName(target->name()).asString());
            }
        }
        // Only a new row is checked for duplicates, because a saved row being edited would find
        // itself. The read goes into cdsVdCliePedWeb, which leaves the visible list and its
        // pending row alone; any row that comes back means the client is already attached to this
        // web service.
        if (row.state() == DataSetState::Insert) {
            frame::ReadList(netWebService, methods::GetCliePedWeb,
                            {nrSeq(), code.asString()}, cdsVdCliePedWeb);
            if (!cdsVdCliePedWeb.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, msg::Cliente_cad));
        }
    } catch (...) {
        // Each failure above, whether a blank, unknown or duplicate client or an error of the
        // query itself, brings the user back to the number cell.
        focusOn(dbgCliente);
        if (!lists::selectedIs(dbgCliente, cdsCliePedWebNRINSJURCLIE))
            dbgCliente.setSelectedField(cdsCliePedWebNRINSJURCLIE.name());
        // Rethrowing keeps the original message and stops the caller: without it
        // cdsCliePedWebBeforePost would go on and the invalid row would be saved.
        throw;
    }
}

void TfrmPedWebService::cdsCliePedWebBeforePost(data::ClientDataSet&) {
    Vd_Cliente(true);
    // Set after validation has passed, so each row posted belongs to the current web service
    // whatever the field held before.
    cdsCliePedWebNRSEQWEBSERVICE.setAsString(nrSeq());
}

void TfrmPedWebService::cdsCliePedWebAfterInsert(data::ClientDataSet&) {
    // Drops the number and code remembered from the row handled before, which do not apply to a
    // new one.
    stIns.clear();
    stCdClie.clear();
    setFocus(dbgCliente);
    dbgCliente.setSelectedField(cdsCliePedWebNRINSJURCLIE.name());
}

void TfrmPedWebService::cdsCliePedWebAfterEdit(data::ClientDataSet&) {
    stIns = cdsCliePedWebNRINSJURCLIE.asString();
    stCdClie = cdsCliePedWebCDCLIENTE.asString();
}

void TfrmPedWebService::cdsCliePedWebAfterPost(data::ClientDataSet&) {
    // The saved row shows its date of change and footer at once.
    frame::WriteChanges(netWebService, cdsCliePedWeb, methods::SetClieWeb, [this] {
        frame::RefreshSavedRow(netWebService, methods::GetCliePedWeb,
                               {nrSeq(), cdsCliePedWeb.fieldByName("CDCLIENTE").asString()},
                               cdsCliePedWeb);
    });
}

void TfrmPedWebService::cdsCliePedWebAfterDelete(data::ClientDataSet&) {
    // No refresh callback is passed here, unlike after a post: the deleted row has nothing left to
    // reread.
    frame::WriteChanges(netWebService, cdsCliePedWeb, methods::SetClieWeb);
}

void TfrmPedWebService::cdsCliePedWebNRINSJURCLIEChange(data::Field&) {
    // Clearing the code is what makes Vd_Cliente query again. If a row with code 10 gets another
    // number, its code goes blank and leaving the column looks up the new number; otherwise code
    // 10 would stay beside it. The name is cleared too, so that the lookup may fill it.
    cdsCliePedWebNMRAZSOCCLIE.clear();
    cdsCliePedWebCDCLIENTE.clear();
}

// The list's and its validation copy's.
void TfrmPedWebService::cdsCliePedWebNRINSJURCLIEGetText(data::Field& field, std::string& text,
                                                         bool) {
    // Both number fields share this handler, so the field's address tells which data set is asking
    // and the type is read from that same set.
    const bool copy = &field == &cdsVdCliePedWebNRINSJURCLIE;
    text = maskedNumber(copy ? cdsVdCliePedWebIDTPIJURCLIE : cdsCliePedWebIDTPIJURCLIE, field);
}

void TfrmPedWebService::cdsClienteNRINSJURCLIEGetText(data::Field&, std::string& text, bool) {
    text = maskedNumber(cdsClienteIDTPIJURCLIE, cdsClienteNRINSJURCLIE);
}

void TfrmPedWebService::cdsPedPedWebNRINSJURCLIEGetText(data::Field&, std::string& text, bool) {
    text = maskedNumber(cdsPedPedWebIDTPIJURCLIE, cdsPedPedWebNRINSJURCLIE);
}

void TfrmPedWebService::cdsCliePedWebIDATUALIZADOGetText(data::Field& field, std::string& text,
                                                         bool) {
    text = lists::yesNoText(msgPadrao, cdsCliePedWeb, field);
}

void TfrmPedWebService::cdsCliePedWebIDATUALIZADOSetText(data::Field& field,
                                                         const std::string& text) {
    lists::setYesNo(msgPadrao, field, text);
}

void TfrmPedWebService::dtsCliePedWebStateChange(data::DataSource&) {
    ControlButtons(dtsCliePedWeb);
}

void TfrmPedWebService::dbgClienteColEnter(ui::Control&) {
    // While the number is being entered the mask for type "I" applies, whatever type the row has;
    // dbgClienteColExit puts the row's own mask back.
    if (lists::selectedIs(dbgCliente, cdsCliePedWebNRINSJURCLIE))
        cdsCliePedWebNRINSJURCLIE.setEditMask(host::PersonDocumentMask("I"));
}

void TfrmPedWebService::dbgClienteColExit(ui::Control&) {
    if (!lists::selectedIs(dbgCliente, cdsCliePedWebNRINSJURCLIE)) return;
    // Must run before the mask is chosen, because the lookup may fill in the person type. If it
    // raises, the mask line is not reached and the entry mask stays on the number cell.
    Vd_Cliente(false);
    cdsCliePedWebNRINSJURCLIE.setEditMask(
        host::PersonDocumentMask(cdsCliePedWebIDTPIJURCLIE.asString()));
}

void TfrmPedWebService::dbgClienteEditButtonClick(ui::Control&) {
    if (!lists::selectedIs(dbgCliente, cdsCliePedWebNRINSJURCLIE)) return;
    frame::ReadList(netWebService, methods::GetCliente, {"T"}, cdsCliente);
    if (!host::LookupDialog(dtsCliente, host::CatalogText(msgPadrao, msg::titles::CDCLIENTE), false, true))
        return;
    // Reached only when a client was chosen, so cancelling leaves the row untouched. A row already
    // in Insert keeps that state, and with it the duplicate check when it is validated.
    if (cdsCliePedWeb.state() == DataSetState::Browse) cdsCliePedWeb.edit();
    // A picked client keeps its code and name: the number's change handler
    // would clear them.
    ui::SuspendHandler keep(cdsCliePedWebNRINSJURCLIE.onChange);
    // Copies over all seven fields, filled or not, unlike the lookup by number, which respects
    // what is there. With the code set, Vd_Cliente later skips its query but still checks a new
    // row for duplicates.
    for (auto [to, from] : {std::pair{&cdsCliePedWebCDCLIENTE, &cdsClienteCDCLIENTE},
                            {&cdsCliePedWebIDTPIJURCLIE, &cdsClienteIDTPIJURCLIE},
                            {&cdsCliePedWebNRINSJURCLIE, &cdsClienteNRINSJURCLIE},
                            {&cdsCliePedWebNMRAZSOCCLIE, &cdsClienteNMRAZSOCCLIE},
                            {&cdsCliePedWebNMFANTCLIE, &cdsClienteNMFANTCLIE},
                            {&cdsCliePedWebIDCLIEATIV, &cdsClienteIDCLIEATIV},
                            {&cdsCliePedWebDSEMAILCLIE, &cdsClienteDSEMAILCLIE}})
        to->setValue(from->value());
}

}  // namespace pedweb::screens
