// Definition of PED14000: the payment-mode page and its pick lists.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

// Sets up the payment-mode list, its validation copy, the two pick lists for receipt types and
// payment forms, and then the editable grid. The working list carries masks and a bounded rate,
// while the copy has neither masks nor an upper limit. The grid lets codes be entered and keeps
// the descriptions beside them read-only.
void TfrmPedWebService::definePaymentPage() {
    // The look is built apart from the list because the limits are set on it afterwards: 0 and 100
    // lie within the range, 100.5 does not. The format gives two decimals, so 2.5 shows as 2.50.
    data::FieldLook rate = look("VRTAXAADMI", "Taxa", {.visible = false, .format = "###0.00"});
    rate.minValue = 0.0;
    rate.maxValue = 100.0;
    // The masks have five, three and two digit places; the first and last agree with the sizes 5
    // and 2 that qryModPgto gives CDMODPGTO and CDFORMPGTO.
    cdsModPedWeb.setLooks({
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDMODPGTO", "Cód. Modalidade", {.mask = "99999;1; "}),
        look("DSMODPGTO", "Modalidade"),
        look("CDMODEXTERNO", "Cód. Site"),
        look("CDTIPORECE", "Cód. Recebimento", {.visible = false, .mask = "999;1; "}),
        look("NMTIPORECE", "Tipo de Recebimento", hidden),
        look("IDTIPORECE", "", hidden),
        rate,
        look("NRDIASADMI", "Prazo(Dias)", hidden),
        look("CDFORMPGTO", "Cód. Forma de Pagamento", {.visible = false, .mask = "99;1; "}),
        look("RODAPE", "", hidden),
        look("NMFORMPGTO", "Forma de Pagamento", hidden),
        look("IDTPFORPGTOMOD", "", hidden),
    });
    // The copy only reads a stored mode back: a rate no lower than zero.
    data::FieldLook storedRate = look("VRTAXAADMI", "Taxa", hidden);
    storedRate.minValue = 0.0;
    cdsVdModPedWeb.setLooks({
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDMODPGTO", "Cód. Modalidade"),
        look("DSMODPGTO", "Modalidade"),
        look("CDMODEXTERNO", "Cód. Externo"),
        look("CDTIPORECE", "Cód. Recebimento", hidden),
        look("NMTIPORECE", "Tipo de Recebimento", hidden),
        look("IDTIPORECE", "", hidden),
        storedRate,
        look("NRDIASADMI", "Prazo", hidden),
        look("CDFORMPGTO", "Cód. Forma de Pagamento", hidden),
        look("NMFORMPGTO", "Forma de Pagamento", hidden),
        look("IDTPFORPGTOMOD", "", hidden),
    });
    cdsTipoRece.setLooks({
        look("CDTIPORECE", "Código"),
        look("NMTIPORECE", "Descrição"),
        look("IDTIPORECE", "Tipo", hidden),
        look("VRTAXAADMI", "Taxa", {.format = "###0.00"}),
        look("NRDIASADMI", "Prazo(Dias)"),
    });
    cdsFormPgto.setLooks({look("CDFORMPGTO", "Código"), look("NMFORMPGTO", "Descrição")});

    tshModPgto.setCaption("Modalidade");
    // With false the grid stays editable, and CancelOnExit drops a new row left untouched.
    detailGrid(dbgMod, dtsModPedWeb, false);
    dbgMod.addColumn("CDMODPGTO", 90).setButton(ui::ColumnButton::Ellipsis);
    dbgMod.addColumn("DSMODPGTO", 150).setReadOnly(true);
    dbgMod.addColumn("CDMODEXTERNO", 80);
    dbgMod.addColumn("CDTIPORECE", 95);
    dbgMod.addColumn("NMTIPORECE", 150).setReadOnly(true);
    dbgMod.addColumn("VRTAXAADMI", 60);
    dbgMod.addColumn("NRDIASADMI", 60);
    // No width is given, so this column takes the default of addColumn.
    dbgMod.addColumn("CDFORMPGTO");
    dbgMod.addColumn("NMFORMPGTO", 200).setReadOnly(true);
}

}  // namespace pedweb::screens
