// The photo links of the current product of PED14000: numbered within the
// product from the server's last number, one or more marked as the main
// photo.
#include <sstream>

#include "../Cli_ped14000.h"
#include "ListHelpers.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"

namespace pedweb::screens {

using data::DataSetState;

namespace {

constexpr int kSeqWidth = 4;

// A number as plain decimal text: a whole number without decimals.
std::string decimalText(double value) {
    std::ostringstream out;
    out.precision(15);
    out << value;
    return out.str();
}

}  // namespace

void TfrmPedWebService::cdsFotoPedWebBeforePost(data::ClientDataSet&) {
    data::ClientDataSet& row = cdsFotoPedWeb;
    cdsFotoPedWebNRSEQWEBSERVICE.setAsString(cdsProdPedWebNRSEQWEBSERVICE.asString());
    cdsFotoPedWebCDPRODUTO.setAsString(cdsProdPedWebCDPRODUTO.asString());
    if (cdsFotoPedWebIDFOTOPRINC.asString().empty()) cdsFotoPedWebIDFOTOPRINC.setAsString("N");
    if (row.state() != DataSetState::Insert) return;
    std::string number = "1";
    // The new row is the only one: the product's first photo.
    if (row.recordCount() > 1) {
        frame::ReadList(netWebService, methods::GetSeqFoto,
                        {nrSeq(), cdsProdPedWebCDPRODUTO.asString()}, cdsSeqFoto);
        const data::Field& last = cdsSeqFotoNRSEQPROD;
        if (!host::IsBlank(last.asString())) number = decimalText(last.asFloat() + 1);
    }
    cdsFotoPedWebNRSEQPROD.setAsString(host::PadCode(number, kSeqWidth));
}

void TfrmPedWebService::cdsFotoPedWebAfterInsert(data::ClientDataSet&) {
    setFocus(dbgFoto);
    dbgFoto.setSelectedField(cdsFotoPedWebDSLINKFOTO.name());
}

// After a post the list is read again, so the flags show as stored.
void TfrmPedWebService::cdsFotoPedWebAfterPost(data::ClientDataSet&) {
    frame::WriteChanges(netWebService, cdsFotoPedWeb, methods::SetFotoWeb,
                        [this] { sbtVerificarClick(sbtVerificar); });
}

void TfrmPedWebService::cdsFotoPedWebAfterDelete(data::ClientDataSet&) {
    frame::WriteChanges(netWebService, cdsFotoPedWeb, methods::SetFotoWeb);
}

void TfrmPedWebService::cdsFotoPedWebIDFOTOPRINCGetText(data::Field& field, std::string& text,
                                                        bool) {
    text = lists::yesNoText(msgPadrao, cdsFotoPedWeb, field);
}

void TfrmPedWebService::cdsFotoPedWebIDFOTOPRINCSetText(data::Field& field,
                                                        const std::string& text) {
    lists::setYesNo(msgPadrao, field, text);
}

// On the main-photo column S and N set the flag itself (a blank one is
// left as it is); the key is never typed into the cell, which so always
// shows what the flag holds.
void TfrmPedWebService::dbgFotoKeyPress(ui::Control&, char32_t& key) {
    if (!lists::selectedIs(dbgFoto, cdsFotoPedWebIDFOTOPRINC)) return;
    data::Field& flag = cdsFotoPedWebIDFOTOPRINC;
    const bool yes = key == U'S' || key == U's';
    const bool no = key == U'N' || key == U'n';
    if (yes || no) {
        const std::string from = yes ? "N" : "S";
        if (flag.asString() == from) {
            if (cdsFotoPedWeb.state() == DataSetState::Browse) cdsFotoPedWeb.edit();
            flag.setAsString(yes ? "S" : "N");
        }
        key = 0;
    } else if (key != U'\t' && key != U'\x1b') {
        key = 0;
    }
}

void TfrmPedWebService::dbgFotoColExit(ui::Control&) {
    if (!lists::selectedIs(dbgFoto, cdsFotoPedWebNRSEQPROD) || !cdsFotoPedWeb.editing()) return;
    data::Field& seq = cdsFotoPedWebNRSEQPROD;
    seq.setAsString(host::PadCode(seq.asString(), kSeqWidth));
}

}  // namespace pedweb::screens
