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

std::string selectedName(const ui::DBGrid& grid) {
    const data::Field* f = grid.selectedField();
    return f ? f->name() : std::string();
}

bool browsingOrEditing(const data::DataSource& source) {
    return source.state() == DataSetState::Browse || source.state() == DataSetState::Edit;
}

}  // namespace

// The grid takes the focus with the field's column selected.
void TfrmPedWebService::focusModField(const char* field) {
    focusOn(dbgMod);
    if (selectedName(dbgMod) != field) dbgMod.setSelectedField(field);
}

std::string TfrmPedWebService::modText(const char* field) const {
    return cdsModPedWeb.fieldByName(field).asString();
}

void TfrmPedWebService::Vd_ModPgto(bool required) {
    if (!cdsModPedWeb.editing()) return;
    data::Field& code = cdsModPedWeb.fieldByName("CDMODPGTO");
    try {
        if (host::IsBlank(code.asString())) {
            if (required) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Mod_inf));
            return;
        }
        code.setAsString(host::PadCode(code.asString(), 5));
        qryModPgto.Close();
        qryModPgto.ParamByName("P_CDMODPGTO").setAsString(code.asString());
        qryModPgto.Open();
        if (qryModPgto.IsEmpty()) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Mod_N_cad));
        code.setAsString(qryModPgto.FieldByName("CDMODPGTO").asString());
        cdsModPedWeb.fieldByName("DSMODPGTO")
            .setAsString(qryModPgto.FieldByName("DSMODPGTO").asString());
        if (cdsModPedWeb.state() == DataSetState::Insert) {
            frame::ReadList(netWebService, methods::GetModPedWeb, {nrSeq(), code.asString()},
                            cdsVdModPedWeb);
            if (!cdsVdModPedWeb.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, msg::Mod_ja_cad));
        }
    } catch (...) {
        focusModField("CDMODPGTO");
        throw;
    }
}

void TfrmPedWebService::Vd_TipoRece() {
    if (!cdsModPedWeb.editing()) return;
    data::Field& code = cdsModPedWeb.fieldByName("CDTIPORECE");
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
        for (const char* name : {"NMTIPORECE", "IDTIPORECE"})
            cdsModPedWeb.fieldByName(name).setAsString(cdsTipoRece.fieldByName(name).asString());
    } catch (...) {
        focusModField("CDTIPORECE");
        throw;
    }
}

void TfrmPedWebService::Vd_FormPgto() {
    if (!cdsModPedWeb.editing()) return;
    data::Field& code = cdsModPedWeb.fieldByName("CDFORMPGTO");
    if (host::IsBlank(code.asString())) return;
    try {
        code.setAsString(host::PadCode(code.asString(), 2));
        frame::ReadList(netWebService, methods::GetFormPgto, {code.asString()}, cdsFormPgto);
        if (cdsFormPgto.isEmpty())
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::FormPgto_N_cad));
        cdsModPedWeb.fieldByName("NMFORMPGTO")
            .setAsString(cdsFormPgto.fieldByName("NMFORMPGTO").asString());
    } catch (...) {
        focusModField("CDFORMPGTO");
        throw;
    }
}

void TfrmPedWebService::cdsModPedWebAfterInsert(data::ClientDataSet&) {
    focusModField("CDMODPGTO");
}

void TfrmPedWebService::cdsModPedWebBeforePost(data::ClientDataSet&) {
    Vd_ModPgto(true);
    Vd_FormPgto();
    Vd_TipoRece();
    const std::string days = modText("NRDIASADMI");
    if (!host::IsBlank(modText("VRTAXAADMI")) || !host::IsBlank(days)) {
        if (cdsModPedWeb.fieldByName("VRTAXAADMI").asFloat() < 0) {
            focusModField("VRTAXAADMI");
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::Taxa_negativa));
        }
        // The days are text: only what sorts before "0" is refused.
        if (!host::IsBlank(days) && days < "0") {
            focusModField("NRDIASADMI");
            host::RaiseUserError(host::CatalogText(msgPadrao, msg::Prazo_negativo));
        }
    }
    cdsModPedWeb.fieldByName("NRSEQWEBSERVICE").setAsString(nrSeq());
}

// After a post the page is read again, so the row shows the server's names.
void TfrmPedWebService::cdsModPedWebAfterPost(data::ClientDataSet&) {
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
    cdsModPedWeb.fieldByName("DSMODPGTO").clear();
}

void TfrmPedWebService::cdsModPedWebCDTIPORECEChange(data::Field&) {
    for (const char* name : {"NMTIPORECE", "IDTIPORECE", "VRTAXAADMI", "NRDIASADMI"})
        cdsModPedWeb.fieldByName(name).clear();
}

void TfrmPedWebService::cdsModPedWebCDFORMPGTOChange(data::Field&) {
    cdsModPedWeb.fieldByName("NMFORMPGTO").clear();
}

// A new row has no receipt-type or payment-form button: the mode is posted first.
void TfrmPedWebService::dtsModPedWebStateChange(data::DataSource&) {
    const bool open = browsingOrEditing(dtsModPedWeb);
    if (!open || !host::IsBlank(modText("CDMODPGTO"))) {
        const auto button = open ? ui::ColumnButton::Ellipsis : ui::ColumnButton::None;
        for (const char* field : {"CDTIPORECE", "CDFORMPGTO"})
            dbgMod.column(host::GridColumnIndex(dbgMod, field)).setButton(button);
    }
    HabilitaCampos();
    ControlButtons(dtsModPedWeb);
}

void TfrmPedWebService::dbgModColEnter(ui::Control&) {
    HabilitaCampos();
}

void TfrmPedWebService::dbgModColExit(ui::Control&) {
    const std::string field = selectedName(dbgMod);
    if (field == "CDMODPGTO")
        Vd_ModPgto(false);
    else if (field == "CDFORMPGTO")
        Vd_FormPgto();
    else if (field == "CDTIPORECE")
        Vd_TipoRece();
    HabilitaCampos();
}

void TfrmPedWebService::dbgModEditButtonClick(ui::Control&) {
    const std::string field = selectedName(dbgMod);
    auto startEdit = [this] {
        if (cdsModPedWeb.state() == DataSetState::Browse) cdsModPedWeb.edit();
    };
    if (field == "CDMODPGTO") {
        {
            host::BusyScope busy(frame::kBusyRead);
            openAll(qryModPgto, "P_CDMODPGTO");
        }
        if (!host::LookupDialog(dtsModPgto, host::CatalogText(msgPadrao, msg::titles::CDMODPGTO), false, true))
            return;
        startEdit();
        for (const char* name : {"CDMODPGTO", "DSMODPGTO"})
            cdsModPedWeb.fieldByName(name).setAsString(qryModPgto.FieldByName(name).asString());
    } else if (field == "CDTIPORECE") {
        Vd_ModPgto(true);
        frame::ReadList(netWebService, methods::GetTipoRece, {"T"}, cdsTipoRece);
        if (!host::LookupDialog(dtsTipoRece, host::CatalogText(msgPadrao, msg::titles::CDTIPORECE), false,
                                true))
            return;
        startEdit();
        // The code first: its change handler clears the name, kind, fee and days.
        for (const char* name : {"CDTIPORECE", "NMTIPORECE", "IDTIPORECE"})
            cdsModPedWeb.fieldByName(name).setAsString(cdsTipoRece.fieldByName(name).asString());
        cdsModPedWeb.fieldByName("VRTAXAADMI")
            .setAsFloat(cdsTipoRece.fieldByName("VRTAXAADMI").asFloat());
        cdsModPedWeb.fieldByName("NRDIASADMI")
            .setAsString(cdsTipoRece.fieldByName("NRDIASADMI").asString());
    } else if (field == "CDFORMPGTO") {
        Vd_ModPgto(true);
        frame::ReadList(netWebService, methods::GetFormPgto, {"T"}, cdsFormPgto);
        if (!host::LookupDialog(dtsFormPgto, host::CatalogText(msgPadrao, msg::titles::CDFORMPGTO), false,
                                true))
            return;
        startEdit();
        for (const char* name : {"CDFORMPGTO", "NMFORMPGTO"})
            cdsModPedWeb.fieldByName(name).setAsString(cdsFormPgto.fieldByName(name).asString());
    }
}

// The entries of a row in their order: the mode, posted; then receipt type
// and payment form; then fee and days. A refused character is swallowed.
void TfrmPedWebService::dbgModKeyPress(ui::Control&, char32_t& key) {
    const std::string field = selectedName(dbgMod);
    const bool receiptOrForm = field == "CDTIPORECE" || field == "CDFORMPGTO";
    const bool feeOrDays = field == "VRTAXAADMI" || field == "NRDIASADMI";
    if (!receiptOrForm && !feeOrDays) return;
    auto refuse = [&](const char* focusField, host::MessageKey messageKey) {
        key = 0;
        focusModField(focusField);
        host::RaiseUserError(host::CatalogText(msgPadrao, messageKey));
    };
    const bool blankMode = host::IsBlank(modText("CDMODPGTO"));
    if (!browsingOrEditing(dtsModPedWeb)) {
        refuse("CDMODPGTO", blankMode ? msg::Mod_inf : msg::Mod_Conf);
    } else if (receiptOrForm && blankMode) {
        refuse("CDMODPGTO", msg::Mod_inf);
    } else if (feeOrDays && host::IsBlank(modText("CDTIPORECE"))) {
        refuse("CDTIPORECE", msg::TipoRece_inf);
    }
    if (feeOrDays && (key == U'-' || key == U'+' || key == U'E' || key == U'e')) key = 0;
}

}  // namespace pedweb::screens
