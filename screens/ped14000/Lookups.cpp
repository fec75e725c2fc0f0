// The default codes of the parameter record: their lookup lists, what a
// pick copies, and the checks that confirm a code and fill its description.
#include "../Cli_ped14000.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14000::msg;
}  // namespace

namespace {

// Sets a data-bound edit's text as typing would, and writes it to its
// field at once so the record holds it.
void putText(ui::DBEdit& edit, const std::string& text) {
    // Text first, then the write to the field: updateField stores what the edit holds at that
    // moment, so the reverse order would store the previous text.
    edit.setText(text);
    edit.updateField();
}

}  // namespace

// The common steps of the code checks; setParams fills the query's
// parameters from the padded code.
void TfrmPedWebService::checkCode(const CodeCheck& c) {
    // The exit handlers call the checks unconditionally, so merely tabbing through the edits of a
    // record that is not being edited must end here without a query or a change.
    if (!cdsPedidoWeb.editing()) return;
    data::Field& code = c.code;
    // A blank code passes as valid: nothing is looked up and the description stays as it is.
    if (host::IsBlank(code.asString())) return;
    try {
        {
            // The edit's change handler blanks the description through clearDescription. With it
            // suspended, padding the code keeps the old description in place if the lookup then
            // fails. The inner block limits the suspension to this one assignment.
            ui::SuspendHandler keep(c.codeEdit.onChange);  // only re-formats the code
            code.setAsString(host::PadCode(c.codeEdit.text(), c.width));
        }
        {
            // The busy scope covers only the query and has ended before an unknown code is
            // reported.
            host::BusyScope busy(frame::kBusyRead);
            // The same query also serves the lookup button and may still be open on the whole
            // list, so it is closed, given this code and opened again. Without that, IsEmpty below
            // would judge the earlier result.
            c.query.Close();
            c.setParams(code.asString());
            c.query.Open();
        }
        if (c.query.IsEmpty()) host::RaiseUserError(host::CatalogText(msgPadrao, c.errorKey));
        putText(c.descEdit, c.query.FieldByName(c.descField).asString());
        // The query still stands on the row found, so the callback can copy further columns from
        // it. Vd_TpOp is the check here that passes one.
        if (c.found) c.found();
    } catch (...) {
        // Any failure, whether an unknown code or a failed read, puts the user back on the code
        // edit. The exception goes on, so that whoever called the check does not continue as if
        // the code were confirmed.
        focusOn(c.codeEdit);
        throw;
    }
}

void TfrmPedWebService::Vd_Fili() {
    checkCode({cdsPedidoWebCDFILIAL, 4, dbeCDFILIAL, qryFili,
               [this](const std::string& code) {
                   // Both parameters are set on each check, because btnFiliBeforePesq leaves its
                   // own values for them in this same query.
                   qryFili.ParamByName("P_CDFILIAL").setAsString(code);
                   qryFili.ParamByName("P_TCDFILIAL").setAsString("");
               },
               msg::Fili_N_cad, "NMFILIAL", dbeNMFILIAL});
}

void TfrmPedWebService::Vd_Vend() {
    checkCode(
        {cdsPedidoWebCDVENDEDOR, 4, dbeCDVENDEDOR, qryVend,
         [this](const std::string& code) { qryVend.ParamByName("P_CDVENDEDOR").setAsString(code); },
         msg::Vend_N_cad, "NMRAZSOCVEN", dbeNMRAZSOCVEN});
}

void TfrmPedWebService::Vd_TpOp() {
    checkCode({cdsPedidoWebCDTIPOOPERWEB, 2, dbeCDTIPOOPERWEB, qryPesqTipoOper,
               [this](const std::string& code) {
                   qryPesqTipoOper.ParamByName("P_CDTIPOOPER").setAsString(code);
               },
               msg::TpOper_N_cad, "NMTIPOOPER", dbeNMTIPOOPER,
               [this] {
                   // The record also keeps this column of the operation type. btnTipoOperAfterPesq
                   // copies it too, so a typed code and a picked one end with the same record.
                   cdsPedidoWebIDTIPOOPERWEB
                       .setAsString(qryPesqTipoOper.FieldByName("IDENTRSAIDOP").asString());
               }});
}

void TfrmPedWebService::Vd_MoPg() {
    checkCode({cdsPedidoWebCDMODPGTO, 5, dbeCDMODPGTO, qryModPgto,
               [this](const std::string& code) {
                   qryModPgto.ParamByName("P_CDMODPGTO").setAsString(code);
               },
               msg::Mod_N_cad, "DSMODPGTO", dbeDSMODPGTO});
}

void TfrmPedWebService::Vd_Oper() {
    checkCode(
        {cdsPedidoWebCDOPERADOR, 12, dbeCDOPERADOR, qryOper,
         [this](const std::string& code) { qryOper.ParamByName("P_CDOPERADOR").setAsString(code); },
         msg::Oper_N_cad, "NMOPERADOR", dbeNMOPERADOR});
}

// Follows the steps of checkCode but is written out, since the price tables come from the web
// service instead of a query and a changed table may also touch the products. With askProducts
// false only the code is checked and described.
void TfrmPedWebService::Vd_TbPr(bool askProducts) {
    if (!cdsPedidoWeb.editing()) return;
    data::Field& code = cdsPedidoWebCDPRECOBASE;
    try {
        // A blank code skips the lookup but not the comparison further down, so emptying the table
        // of a saved record counts as a change as well.
        if (!host::IsBlank(code.asString())) {
            {
                ui::SuspendHandler keep(dbeCDPRECOBASE.onChange);
                code.setAsString(host::PadCode(dbeCDPRECOBASE.text(), 2));
            }
            frame::ReadList(netWebService, methods::GetPrecoBase, {code.asString()}, cdsPrecoBase);
            if (cdsPrecoBase.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, msg::Preco_N_cad));
            putText(dbeDSPRECOBASE, cdsPrecoBaseDSPRECOBASE.asString());
        }
        // A changed price table of a saved record may leave its products
        // without a price: offer to remove them. The old table is this
        // record's own, as the server last sent it, whatever moved the cursor.
        const data::Value old = code.oldValue();
        // Asks only for an edited record whose stored table is not null and differs from the
        // current one: "01" changed to "02" goes on, "01" left at "01" does not. The comparison
        // uses the code after padding, so the way it was typed does not count as a change.
        if (askProducts && cdsPedidoWeb.state() == data::DataSetState::Edit && !data::isNull(old) &&
            data::valueToString(old) != code.asString()) {
            frame::ServerRead read(netWebService, false);
            // The products priced by the old table go into a list of their own, which leaves the
            // rows shown on the product page untouched.
            read.load(methods::GetProdPedWeb, {nrSeq(), "T", data::valueToString(old)}, cdsVdProdPedWeb);
            // A blank product code on the current row means there is nothing to remove, and the
            // question is not asked. On Yes the command goes to the server at once, without
            // waiting for the record to be posted; any other answer keeps the products.
            if (!host::IsBlank(cdsVdProdPedWebCDPRODUTO.asString()) &&
                host::CatalogAsk(msgPadrao, msg::Alt_PrBase_S_N) == host::DialogButton::Yes)
                frame::RunCommand(netWebService, methods::SetDel_TodosProd, {nrSeq()}, false);
        }
    } catch (...) {
        focusOn(dbeCDPRECOBASE);
        throw;
    }
}

void TfrmPedWebService::btnFiliBeforePesq(ui::LookupButton&, bool&) {
    // The branch query has a separate parameter for asking the whole list, so openAll, which puts
    // "T" into the code parameter itself, does not fit it.
    qryFili.Close();
    qryFili.ParamByName("P_CDFILIAL").setAsString("");
    qryFili.ParamByName("P_TCDFILIAL").setAsString("T");
    qryFili.Open();
}

void TfrmPedWebService::openAll(host::TMultiDialectQuery& query, const char* param) {
    query.Close();
    // "T" takes the place of a code and asks for all rows. The query is left open on them for the
    // lookup, and the matching check closes it again before using it for one code.
    query.ParamByName(param).setAsString("T");
    query.Open();
}

void TfrmPedWebService::btnVendBeforePesq(ui::LookupButton&, bool&) {
    openAll(qryVend, "P_CDVENDEDOR");
}

void TfrmPedWebService::btnTipoOperBeforePesq(ui::LookupButton&, bool&) {
    openAll(qryPesqTipoOper, "P_CDTIPOOPER");
}

void TfrmPedWebService::btnModPgtoBeforePesq(ui::LookupButton&, bool&) {
    openAll(qryModPgto, "P_CDMODPGTO");
}

void TfrmPedWebService::btnOperadorBeforePesq(ui::LookupButton&, bool&) {
    openAll(qryOper, "P_CDOPERADOR");
}

void TfrmPedWebService::btnPrcBaseBeforePesq(ui::LookupButton&, bool&) {
    frame::ReadList(netWebService, methods::GetPrecoBase, {"T"}, cdsPrecoBase);
}

// A pick copies code and description into the record; the check runs when
// the code edit is left or the record posted.
void TfrmPedWebService::copyPick(const data::Field& code, ui::DBEdit& codeEdit,
                                 const data::Field& desc, ui::DBEdit& descEdit) {
    // A pick made while browsing starts an edit; a record already being inserted or edited just
    // takes the values.
    if (cdsPedidoWeb.state() == data::DataSetState::Browse) cdsPedidoWeb.edit();
    // The code goes first: its change handler clears the description, so the opposite order would
    // lose the text just picked.
    putText(codeEdit, code.asString());
    putText(descEdit, desc.asString());
}

void TfrmPedWebService::btnFiliAfterPesq(ui::LookupButton&) {
    copyPick(qryFili.FieldByName("CDFILIAL"), dbeCDFILIAL, qryFili.FieldByName("NMFILIAL"),
             dbeNMFILIAL);
}

void TfrmPedWebService::btnVendAfterPesq(ui::LookupButton&) {
    copyPick(qryVend.FieldByName("CDVENDEDOR"), dbeCDVENDEDOR, qryVend.FieldByName("NMRAZSOCVEN"),
             dbeNMRAZSOCVEN);
}

void TfrmPedWebService::btnTipoOperAfterPesq(ui::LookupButton&) {
    copyPick(qryPesqTipoOper.FieldByName("CDTIPOOPER"), dbeCDTIPOOPERWEB,
             qryPesqTipoOper.FieldByName("NMTIPOOPER"), dbeNMTIPOOPER);
    // This follows copyPick because that call has put a browsed record into edit state, which a
    // direct assignment to the field relies on.
    cdsPedidoWebIDTIPOOPERWEB
        .setAsString(qryPesqTipoOper.FieldByName("IDENTRSAIDOP").asString());
}

void TfrmPedWebService::btnPrcBaseAfterPesq(ui::LookupButton&) {
    copyPick(cdsPrecoBaseCDPRECOBASE, dbeCDPRECOBASE, cdsPrecoBaseDSPRECOBASE, dbeDSPRECOBASE);
}

void TfrmPedWebService::btnModPgtoAfterPesq(ui::LookupButton&) {
    copyPick(qryModPgto.FieldByName("CDMODPGTO"), dbeCDMODPGTO, qryModPgto.FieldByName("DSMODPGTO"),
             dbeDSMODPGTO);
}

void TfrmPedWebService::btnOperadorAfterPesq(ui::LookupButton&) {
    copyPick(qryOper.FieldByName("CDOPERADOR"), dbeCDOPERADOR, qryOper.FieldByName("NMOPERADOR"),
             dbeNMOPERADOR);
}

// Typing over a code clears its description; scrolling changes the text
// too, and then nothing is cleared.
void TfrmPedWebService::clearDescription(ui::DBEdit& descEdit) {
    if (cdsPedidoWeb.editing()) putText(descEdit, "");
}

void TfrmPedWebService::dbeCDFILIALChange(ui::Control&) {
    clearDescription(dbeNMFILIAL);
}
void TfrmPedWebService::dbeCDVENDEDORChange(ui::Control&) {
    clearDescription(dbeNMRAZSOCVEN);
}
void TfrmPedWebService::dbeCDTIPOOPERWEBChange(ui::Control&) {
    clearDescription(dbeNMTIPOOPER);
}
void TfrmPedWebService::dbeCDPRECOBASEChange(ui::Control&) {
    clearDescription(dbeDSPRECOBASE);
}
void TfrmPedWebService::dbeCDMODPGTOChange(ui::Control&) {
    clearDescription(dbeDSMODPGTO);
}
void TfrmPedWebService::dbeCDOPERADORChange(ui::Control&) {
    clearDescription(dbeNMOPERADOR);
}

void TfrmPedWebService::dbeCDFILIALExit(ui::Control&) {
    Vd_Fili();
}
void TfrmPedWebService::dbeCDVENDEDORExit(ui::Control&) {
    Vd_Vend();
}
void TfrmPedWebService::dbeCDTIPOOPERWEBExit(ui::Control&) {
    Vd_TpOp();
}
void TfrmPedWebService::dbeCDPRECOBASEExit(ui::Control&) {
    // Leaving the edit confirms the code and fills its description, but does not raise the
    // question about the products.
    Vd_TbPr(false);
}
void TfrmPedWebService::dbeCDMODPGTOExit(ui::Control&) {
    Vd_MoPg();
}
void TfrmPedWebService::dbeCDOPERADORExit(ui::Control&) {
    Vd_Oper();
}

}  // namespace pedweb::screens
