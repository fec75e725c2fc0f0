// The confirmation: the selections checked in order, then the one
// SetCadAuto request.
#include "../Cli_ped14001.h"
#include "Summary.h"
#include "frame/RemoteProtocol.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14001::msg;
}  // namespace

namespace {

// The confirmation may turn a picked list into "T", "N" or "INTERVALO", and
// may stop at any check: the "Lista" counts are shown again however it ends.
class ListCountsShownAfter {
  public:
    explicit ListCountsShownAfter(TfrmCadAuto& screen) : screen_(screen) {}
    ListCountsShownAfter(const ListCountsShownAfter&) = delete;
    ListCountsShownAfter& operator=(const ListCountsShownAfter&) = delete;
    ~ListCountsShownAfter() { screen_.showListCounts(); }

  private:
    TfrmCadAuto& screen_;
};

bool isPickedList(const std::string& selection) {
    return !selection.empty() && selection != "T" && selection != "N" && selection != "INTERVALO";
}

}  // namespace

void TfrmCadAuto::requirePickedList(std::string& selection, ui::RadioButton& listButton,
                                    host::MessageKey key) {
    if (isPickedList(selection)) return;
    selection.clear();
    fail(listButton, key);
}

void TfrmCadAuto::sbtConfirmaClick(ui::Control&) {
    using Cli_ped14001::stCliente;
    using Cli_ped14001::stModalidade;
    using Cli_ped14001::stProd;
    const ListCountsShownAfter listCounts(*this);

    if (host::IsBlank(medWeb.text())) fail(medWeb, msg::WEB_N_INF);
    if (chbProd.checked() && host::IsBlank(medPreco.text())) fail(medPreco, msg::PRECO_N_INF);

    if (!chbClie.checked())
        stCliente = "N";
    else if (rbtTCliente.checked())
        stCliente = "T";
    else
        requirePickedList(stCliente, rbtLCliente, msg::CLIE_N_INF);

    if (!chbMod.checked())
        stModalidade = "N";
    else if (rbtTMod.checked())
        stModalidade = "T";
    else
        requirePickedList(stModalidade, rbtLMod, msg::MOD_N_INF);

    if (!chbProd.checked()) {
        stProd = "N";
    } else if (rbtTProd.checked()) {
        stProd = "T";
    } else if (rbtIntervalo.checked()) {
        stProd = "INTERVALO";
        if (host::IsBlank(medProdIni.text())) fail(medProdIni, msg::ProdIni_Inf);
        if (host::IsBlank(medProdFin.text())) fail(medProdFin, msg::ProdFin_inf);
        if (medProdFin.text() < medProdIni.text()) fail(medProdIni, msg::ProdIni_apos_ProdFin);
    } else {
        requirePickedList(stProd, rbtLProd, msg::PROD_N_INF);
    }

    if (stCliente == "N" && stModalidade == "N" && stProd == "N")
        host::RaiseUserError(host::CatalogText(msgPadrao, msg::CAD_N_INF));

    const host::ReplyCounts counts =
        frame::RunCommand(connection(), methods::SetCadAuto,
                          {medWeb.text(), medPreco.text(), stCliente, stProd, stModalidade,
                           medProdIni.text(), medProdFin.text()},
                          true);
    // The lines under it say what was attached and what was skipped and why.
    const std::string summary = registrationSummary(counts, medPreco.text());
    host::ShowInformation(host::CatalogText(msgPadrao, msg::Sucesso) +
                          (summary.empty() ? "" : "\n" + summary));
    host::services().closeScreen(*this);
}

}  // namespace pedweb::screens
