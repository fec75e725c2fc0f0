// The client list of PED14000: clients attached to the current web service
// by registration number or by lookup, checked against the host database
// and for duplicates.
#include "../Cli_ped14000.h"
#include "ListHelpers.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "ui/EditMask.h"

namespace pedweb::screens {

using Cli_ped14000::stCdClie;
using Cli_ped14000::stIns;
using data::DataSetState;

namespace {

constexpr const char* kNumber = "NRINSJURCLIE";

// The registration number as the mask of its person type shows it.
std::string maskedNumber(const data::ClientDataSet& ds) {
    return ui::formatMaskText(host::PersonDocumentMask(ds.fieldByName("IDTPIJURCLIE").asString()),
                              ds.fieldByName(kNumber).asString());
}

}  // namespace

void TfrmPedWebService::Vd_Cliente(bool required) {
    if (!cdsCliePedWeb.editing()) return;
    data::ClientDataSet& row = cdsCliePedWeb;
    stIns = row.fieldByName(kNumber).asString();
    stCdClie = row.fieldByName("CDCLIENTE").asString();
    host::NormalizeDocument(stIns);
    const bool blank = host::IsBlank(row.fieldByName(kNumber).asString());
    try {
        if (blank && required) host::RaiseUserError(host::CatalogText(msgPadrao, "Cliente_inf"));
        if (blank) return;
        if (host::IsBlank(row.fieldByName("CDCLIENTE").asString())) {
            qryCdCliente.Close();
            qryCdCliente.ParamByName("P_NRINSJURCLIE").setAsString(stIns);
            qryCdCliente.Open();
            if (qryCdCliente.IsEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, "Cliente_N_cad"));
            row.fieldByName("CDCLIENTE")
                .setAsString(qryCdCliente.FieldByName("CDCLIENTE").asString());
            for (const char* name : {"IDTPIJURCLIE", "NMRAZSOCCLIE", "NMFANTCLIE", "DSEMAILCLIE"}) {
                data::Field& target = row.fieldByName(name);
                if (host::IsBlank(target.asString()))
                    target.setAsString(qryCdCliente.FieldByName(name).asString());
            }
        }
        if (row.state() == DataSetState::Insert) {
            frame::ReadList(netWebService, methods::GetCliePedWeb,
                            {nrSeq(), row.fieldByName("CDCLIENTE").asString()}, cdsVdCliePedWeb);
            if (!cdsVdCliePedWeb.isEmpty())
                host::RaiseUserError(host::CatalogText(msgPadrao, "Cliente_cad"));
        }
    } catch (...) {
        focusOn(dbgCliente);
        if (!lists::selectedIs(dbgCliente, kNumber)) dbgCliente.setSelectedField(kNumber);
        throw;
    }
}

void TfrmPedWebService::cdsCliePedWebBeforePost(data::ClientDataSet&) {
    Vd_Cliente(true);
    cdsCliePedWeb.fieldByName("NRSEQWEBSERVICE").setAsString(nrSeq());
}

void TfrmPedWebService::cdsCliePedWebAfterInsert(data::ClientDataSet&) {
    stIns.clear();
    stCdClie.clear();
    setFocus(dbgCliente);
    dbgCliente.setSelectedField(kNumber);
}

void TfrmPedWebService::cdsCliePedWebAfterEdit(data::ClientDataSet&) {
    stIns = cdsCliePedWeb.fieldByName(kNumber).asString();
    stCdClie = cdsCliePedWeb.fieldByName("CDCLIENTE").asString();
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
    frame::WriteChanges(netWebService, cdsCliePedWeb, methods::SetClieWeb);
}

void TfrmPedWebService::cdsCliePedWebNRINSJURCLIEChange(data::Field&) {
    cdsCliePedWeb.fieldByName("NMRAZSOCCLIE").clear();
    cdsCliePedWeb.fieldByName("CDCLIENTE").clear();
}

void TfrmPedWebService::cdsCliePedWebNRINSJURCLIEGetText(data::Field& field, std::string& text,
                                                         bool) {
    text = maskedNumber(field.dataSet());
}

void TfrmPedWebService::cdsClienteNRINSJURCLIEGetText(data::Field&, std::string& text, bool) {
    text = maskedNumber(cdsCliente);
}

void TfrmPedWebService::cdsPedPedWebNRINSJURCLIEGetText(data::Field&, std::string& text, bool) {
    text = maskedNumber(cdsPedPedWeb);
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
    if (lists::selectedIs(dbgCliente, kNumber))
        cdsCliePedWeb.fieldByName(kNumber).setEditMask(host::PersonDocumentMask("I"));
}

void TfrmPedWebService::dbgClienteColExit(ui::Control&) {
    if (!lists::selectedIs(dbgCliente, kNumber)) return;
    Vd_Cliente(false);
    cdsCliePedWeb.fieldByName(kNumber).setEditMask(
        host::PersonDocumentMask(cdsCliePedWeb.fieldByName("IDTPIJURCLIE").asString()));
}

void TfrmPedWebService::dbgClienteEditButtonClick(ui::Control&) {
    if (!lists::selectedIs(dbgCliente, kNumber)) return;
    frame::ReadList(netWebService, methods::GetCliente, {"T"}, cdsCliente);
    if (!host::LookupDialog(dtsCliente, host::CatalogText(msgPadrao, "CDCLIENTE"), false, true))
        return;
    if (cdsCliePedWeb.state() == DataSetState::Browse) cdsCliePedWeb.edit();
    // A picked client keeps its code and name: the number's change handler
    // would clear them.
    ui::SuspendHandler keep(cdsCliePedWeb.fieldByName(kNumber).onChange);
    for (const char* name : {"CDCLIENTE", "IDTPIJURCLIE", kNumber, "NMRAZSOCCLIE", "NMFANTCLIE",
                             "IDCLIEATIV", "DSEMAILCLIE"})
        cdsCliePedWeb.fieldByName(name).setValue(cdsCliente.fieldByName(name).value());
}

}  // namespace pedweb::screens
