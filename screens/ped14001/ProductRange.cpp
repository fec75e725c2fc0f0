// The typed product codes of the range and their order.
#include "../Cli_ped14001.h"
#include "host/CodeHelpers.h"
#include "host/Services.h"
#include "Messages.h"

namespace pedweb::screens {

namespace {
namespace msg = ped14001::msg;
}  // namespace

// A typed code must be in the product table of the host database (not
// necessarily in the chosen price table). A failure puts the focus back.
void TfrmCadAuto::Vd_Produto(ui::MaskEdit& edit) {
    if (host::IsBlank(edit.text())) return;
    try {
        qryValidaProd.Close();
        qryValidaProd.ParamByName("P_CDARVPROD").setAsString(edit.text());
        qryValidaProd.Open();
        if (qryValidaProd.IsEmpty()) host::RaiseUserError(host::CatalogText(msgPadrao, msg::Prod_Cad));
    } catch (...) {
        setFocus(edit);
        throw;
    }
}

void TfrmCadAuto::medProdIniExit(ui::Control&) {
    Vd_Produto(medProdIni);
    if (!host::IsBlank(medProdIni.text()))
        edtNmProdIni.setText(qryValidaProd.FieldByName("NMPRODUTO").asString());
}

void TfrmCadAuto::medProdFinExit(ui::Control&) {
    Vd_Produto(medProdFin);
    if (!host::IsBlank(medProdFin.text()))
        edtNmProdFin.setText(qryValidaProd.FieldByName("NMPRODUTO").asString());
}

// Plain text order, by character code: a blank final code sorts first, so
// an initial code without a final one is reported here.
void TfrmCadAuto::grbProdExit(ui::Control&) {
    if (!rbtIntervalo.checked()) return;
    if (medProdFin.text() < medProdIni.text()) fail(medProdIni, msg::ProdIni_apos_ProdFin);
}

}  // namespace pedweb::screens
