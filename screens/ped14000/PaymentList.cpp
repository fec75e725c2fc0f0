// The payment-mode list of PED14000: a mode is attached and posted first;
// only the saved row then takes its receipt type, payment form, fee and
// days.
#include "../Cli_ped14000.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/ControlHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14000::msg;
}  // namespace

using data::DataSetState;

namespace {

bool browsingOrEditing(const data::DataSource& source) {
    // Separates a saved row from one still being inserted: a source in Insert state, or not open
    // at all, gives false.
    return source.state() == DataSetState::Browse || source.state() == DataSetState::Edit;
}

}  // namespace

// The grid takes the focus with the field's column selected.
void TfrmPedWebService::focusModField(const data::Field& field) {
    focusOn(dbgMod);
    // A column that is already selected is not selected again.
    if (dbgMod.selectedField() != &field) dbgMod.setSelectedField(field.name());
}

// Confirms the mode's code and fills its description. The post and the two pick buttons that need
// a mode pass required as true; leaving the column passes false, so an empty cell can be left and
// is refused only later.
void TfrmPedWebService::Vd_ModPgto(bool required) {
    if (!cdsModPedWeb.editing()) return;
    data::Field& code = cdsModPedWebCDMODPGTO;
    try {
        if (host::IsBlank(code.asString())) {
            if (required) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Mod_inf));
            return;
        }
        // The change handler is not suspended here, unlike in Vd_TipoRece: it clears only the
        // description, which is filled again below once the code is found.
        code.setAsString(host::PadCode(code.asString(), 5));
        qryModPgto.Close();
        qryModPgto.ParamByName("P_CDMODPGTO").setAsString(code.asString());
        qryModPgto.Open();
        if (qryModPgto.IsEmpty()) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Mod_N_cad));
        // The code is stored before the description, since changing the code clears the
        // description.
        code.setAsString(qryModPgto.FieldByName("CDMODPGTO").asString());
        cdsModPedWebDSMODPGTO
            .setAsString(qryModPgto.FieldByName("DSMODPGTO").asString());
        // Only a new row is tested for a duplicate: a saved row would find itself in the server's
        // answer. The result goes into a separate list, so the row being entered is not disturbed.
        if (cdsModPedWeb.state() == DataSetState::Insert) {
            frame::ReadList(netWebService, methods::GetModPedWeb, {nrSeq(), code.asString()},
                            cdsVdModPedWeb);
            if (!cdsVdModPedWeb.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, msg::Mod_ja_cad));
        }
    } catch (...) {
        // The cursor returns to the offending column, and the rethrow keeps the caller from going
        // on; inside BeforePost the later checks are then not reached.
        focusModField(cdsModPedWebCDMODPGTO);
        throw;
    }
}

void TfrmPedWebService::Vd_TipoRece() {
    if (!cdsModPedWeb.editing()) return;
    data::Field& code = cdsModPedWebCDTIPORECE;
    // The receipt type is optional, so a blank one passes without a read.
    if (host::IsBlank(code.asString())) return;
    try {
        {
            // Only re-formats the code: the name, fee and days stay.
            ui::SuspendHandler keep(code.onChange);
            code.setAsString(host::PadCode(code.asString(), 3));
        }
        frame::ReadList(netWebService, methods::GetTipoRece, {code.asString()}, cdsTipoRece);
        if (cdsTipoRece.isEmpty())
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::TipoRece_N_cad));
        // Only the name and kind are filled from the type. Its fee and days are copied solely by
        // the pick in dbgModEditButtonClick, so values the user has typed over them survive this
        // check when the row is posted.
        cdsModPedWebNMTIPORECE.setAsString(cdsTipoReceNMTIPORECE.asString());
        cdsModPedWebIDTIPORECE.setAsString(cdsTipoReceIDTIPORECE.asString());
    } catch (...) {
        focusModField(cdsModPedWebCDTIPORECE);
        throw;
    }
}

void TfrmPedWebService::Vd_FormPgto() {
    if (!cdsModPedWeb.editing()) return;
    data::Field& code = cdsModPedWebCDFORMPGTO;
    if (host::IsBlank(code.asString())) return;
    try {
        // Padding may fire the change handler and clear the form's name, which does no harm
        // because the name is set again after the lookup.
        code.setAsString(host::PadCode(code.asString(), 2));
        frame::ReadList(netWebService, methods::GetFormPgto, {code.asString()}, cdsFormPgto);
        if (cdsFormPgto.isEmpty())
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::FormPgto_N_cad));
        cdsModPedWebNMFORMPGTO
            .setAsString(cdsFormPgtoNMFORMPGTO.asString());
    } catch (...) {
        focusModField(cdsModPedWebCDFORMPGTO);
        throw;
    }
}

void TfrmPedWebService::cdsModPedWebAfterInsert(data::ClientDataSet&) {
    focusModField(cdsModPedWebCDMODPGTO);
}

void TfrmPedWebService::cdsModPedWebBeforePost(data::ClientDataSet&) {
    // The mode is checked first and is the only code demanded here; the other two may be blank.
    // Each check throws on failure, so the first wrong column is the one that gets the focus.
    Vd_ModPgto(true);
    Vd_FormPgto();
    Vd_TipoRece();
    const std::string days = cdsModPedWebNRDIASADMI.asString();
    if (!host::IsBlank(cdsModPedWebVRTAXAADMI.asString()) || !host::IsBlank(days)) {
        // The focus is moved before the error is raised, since nothing after the raise runs.
        if (cdsModPedWebVRTAXAADMI.asFloat() < 0) {
            focusModField(cdsModPedWebVRTAXAADMI);
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::Taxa_negativa));
        }
        // The days are text: only what sorts before "0" is refused.
        if (!host::IsBlank(days) && days < "0") {
            focusModField(cdsModPedWebNRDIASADMI);
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::Prazo_negativo));
        }
    }
    // The owner's key is written on every post, so the row is tied to the parameter record that is
    // current at that moment.
    cdsModPedWebNRSEQWEBSERVICE.setAsString(nrSeq());
}

// After a post the page is read again, so the row shows the server's names.
void TfrmPedWebService::cdsModPedWebAfterPost(data::ClientDataSet&) {
    // The refresh runs the same command as the user's own, so on the payment page it reaches
    // readPaymentModes through readDataPage.
    frame::WriteChanges(netWebService, cdsModPedWeb, methods::SetModWeb,
                        [this] { sbtVerificarClick(sbtVerificar); });
}

void TfrmPedWebService::cdsModPedWebAfterDelete(data::ClientDataSet&) {
    frame::WriteChanges(netWebService, cdsModPedWeb, methods::SetModWeb);
}

void TfrmPedWebService::cdsModPedWebAfterScroll(data::ClientDataSet&) {
    HabilitaCampos();
}

void TfrmPedWebService::cdsModPedWebCDMODPGTOChange(data::Field&) {
    cdsModPedWebDSMODPGTO.clear();
}

void TfrmPedWebService::cdsModPedWebCDTIPORECEChange(data::Field&) {
    // These values depend on the receipt type, so a different code must not keep those of the old
    // one. Code that only re-formats the type suspends this handler, and the pick fills the fields
    // after setting the code.
    for (data::Field* field : {&cdsModPedWebNMTIPORECE, &cdsModPedWebIDTIPORECE,
                               &cdsModPedWebVRTAXAADMI, &cdsModPedWebNRDIASADMI})
        field->clear();
}

void TfrmPedWebService::cdsModPedWebCDFORMPGTOChange(data::Field&) {
    cdsModPedWebNMFORMPGTO.clear();
}

// A new row has no receipt-type or payment-form button: the mode is posted first.
void TfrmPedWebService::dtsModPedWebStateChange(data::DataSource&) {
    const bool open = browsingOrEditing(dtsModPedWeb);
    // There are three cases: a row being inserted or a closed list loses both buttons, a saved row
    // with a mode gets them, and an open list with a blank mode keeps the buttons as they were.
    if (!open || !host::IsBlank(cdsModPedWebCDMODPGTO.asString())) {
        const auto button = open ? ui::ColumnButton::Ellipsis : ui::ColumnButton::None;
        for (const data::Field* field : {&cdsModPedWebCDTIPORECE, &cdsModPedWebCDFORMPGTO})
            dbgMod.column(host::GridColumnIndex(dbgMod, field->name())).setButton(button);
    }
    HabilitaCampos();
    ControlButtons(dtsModPedWeb);
}

void TfrmPedWebService::dbgModColEnter(ui::Control&) {
    HabilitaCampos();
}

void TfrmPedWebService::dbgModColExit(ui::Control&) {
    const data::Field* field = dbgMod.selectedField();
    if (field == &cdsModPedWebCDMODPGTO)
        Vd_ModPgto(false);
    else if (field == &cdsModPedWebCDFORMPGTO)
        Vd_FormPgto();
    else if (field == &cdsModPedWebCDTIPORECE)
        Vd_TipoRece();
    HabilitaCampos();
}

void TfrmPedWebService::dbgModEditButtonClick(ui::Control&) {
    const data::Field* field = dbgMod.selectedField();
    auto startEdit = [this] {
        // Called only after the dialog has been accepted, so a cancelled lookup leaves a browsed
        // row out of edit state. A row already being inserted or edited needs no call to edit.
        if (cdsModPedWeb.state() == DataSetState::Browse) cdsModPedWeb.edit();
    };
    if (field == &cdsModPedWebCDMODPGTO) {
        {
            // The busy scope closes before the dialog opens, so it does not last while the user
            // chooses.
            host::BusyScope busy(frame::kBusyRead);
            openAll(qryModPgto, "P_CDMODPGTO");
        }
        if (!host::LookupDialog(dtsModPgto, host::CatalogText(msgPadrao, msg::titles::CDMODPGTO), false, true))
            return;
        startEdit();
        // Both fields have the same names in the query and in the list, so one name serves both
        // sides. The code comes first because its change handler clears the description.
        for (data::Field* field : {&cdsModPedWebCDMODPGTO, &cdsModPedWebDSMODPGTO})
            field->setAsString(qryModPgto.FieldByName(field->name()).asString());
    } else if (field == &cdsModPedWebCDTIPORECE) {
        // For a row being edited, a missing or unknown mode raises here, before the receipt types
        // are read. While browsing, the check returns at once.
        Vd_ModPgto(true);
        frame::ReadList(netWebService, methods::GetTipoRece, {"T"}, cdsTipoRece);
        if (!host::LookupDialog(dtsTipoRece, host::CatalogText(msgPadrao, msg::titles::CDTIPORECE), false,
                                true))
            return;
        startEdit();
        // The code first: its change handler clears the name, kind, fee and days.
        for (auto [to, from] : {std::pair{&cdsModPedWebCDTIPORECE, &cdsTipoReceCDTIPORECE},
                                {&cdsModPedWebNMTIPORECE, &cdsTipoReceNMTIPORECE},
                                {&cdsModPedWebIDTIPORECE, &cdsTipoReceIDTIPORECE}})
            to->setAsString(from->asString());
        // The type's fee and days serve as starting values that the user may overwrite. They must
        // come after the code, whose change handler has just cleared them.
        cdsModPedWebVRTAXAADMI
            .setAsFloat(cdsTipoReceVRTAXAADMI.asFloat());
        cdsModPedWebNRDIASADMI
            .setAsString(cdsTipoReceNRDIASADMI.asString());
    } else if (field == &cdsModPedWebCDFORMPGTO) {
        Vd_ModPgto(true);
        frame::ReadList(netWebService, methods::GetFormPgto, {"T"}, cdsFormPgto);
        if (!host::LookupDialog(dtsFormPgto, host::CatalogText(msgPadrao, msg::titles::CDFORMPGTO), false,
                                true))
            return;
        startEdit();
        // Code before name here too, since a changed code clears the name.
        cdsModPedWebCDFORMPGTO.setAsString(cdsFormPgtoCDFORMPGTO.asString());
        cdsModPedWebNMFORMPGTO.setAsString(cdsFormPgtoNMFORMPGTO.asString());
    }
}

// The entries of a row in their order: the mode, posted; then receipt type
// and payment form; then fee and days. A refused character is swallowed.
void TfrmPedWebService::dbgModKeyPress(ui::Control&, char32_t& key) {
    const data::Field* field = dbgMod.selectedField();
    const bool receiptOrForm = field == &cdsModPedWebCDTIPORECE || field == &cdsModPedWebCDFORMPGTO;
    const bool feeOrDays = field == &cdsModPedWebVRTAXAADMI || field == &cdsModPedWebNRDIASADMI;
    // Keys in the other columns, the mode's own included, pass unchanged.
    if (!receiptOrForm && !feeOrDays) return;
    auto refuse = [&](const data::Field& focusField, host::MessageKey messageKey) {
        // The key is cleared before the error is raised, because the raise leaves the handler and
        // the character would otherwise still reach the cell.
        key = 0;
        focusModField(focusField);
        host::RaiseUserError(host::CatalogText(msgPadrao, messageKey));
    };
    const bool blankMode = host::IsBlank(cdsModPedWebCDMODPGTO.asString());
    if (!browsingOrEditing(dtsModPedWeb)) {
        // The row is not saved yet. With no mode the user is asked for one; with a mode typed but
        // not posted, the message asks to confirm it. Either way the focus goes back to the mode
        // column.
        refuse(cdsModPedWebCDMODPGTO, blankMode ? msg::Mod_inf : msg::Mod_Conf);
    } else if (receiptOrForm && blankMode) {
        refuse(cdsModPedWebCDMODPGTO, msg::Mod_inf);
    } else if (feeOrDays && host::IsBlank(cdsModPedWebCDTIPORECE.asString())) {
        // The fee and days wait for a receipt type, because entering the type afterwards would
        // clear them.
        refuse(cdsModPedWebCDTIPORECE, msg::TipoRece_inf);
    }
    // Signs and the exponent letter are dropped without a message, so "-5" or "1e3" cannot be
    // typed. Values that arrive another way, such as from a pick, are still tested for being
    // negative in cdsModPedWebBeforePost.
    if (feeOrDays && (key == U'-' || key == U'+' || key == U'E' || key == U'e')) key = 0;
}

}  // namespace pedweb::screens
