// Definition of PED14000: the payment-mode page and its pick lists.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

void TfrmPedWebService::definePaymentPage() {
    for (data::FieldDef field : {
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDMODPGTO", 5, "Cód. Modalidade", {.mask = "99999;1; "}),
             text("DSMODPGTO", 100, "Modalidade"),
             text("CDMODEXTERNO", 20, "Cód. Site"),
             text("CDTIPORECE", 3, "Cód. Recebimento", {.visible = false, .mask = "999;1; "}),
             text("NMTIPORECE", 40, "Tipo de Recebimento", hidden),
             text("IDTIPORECE", 1, "", hidden),
             number("VRTAXAADMI", "Taxa", {.visible = false, .format = "###0.00"}),
             text("NRDIASADMI", 3, "Prazo(Dias)", hidden),
             text("CDFORMPGTO", 2, "Cód. Forma de Pagamento", {.visible = false, .mask = "99;1; "}),
             text("RODAPE", 106, "", hidden),
             text("NMFORMPGTO", 30, "Forma de Pagamento", hidden),
             text("IDTPFORPGTOMOD", 1, "", hidden),
         })
        cdsModPedWeb.addField(field);
    cdsModPedWeb.fieldByName("VRTAXAADMI").setRange(0.0, 100.0);
    for (data::FieldDef field : {
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDMODPGTO", 5, "Cód. Modalidade"),
             text("DSMODPGTO", 100, "Modalidade"),
             text("CDMODEXTERNO", 20, "Cód. Externo"),
             text("CDTIPORECE", 3, "Cód. Recebimento", hidden),
             text("NMTIPORECE", 40, "Tipo de Recebimento", hidden),
             text("IDTIPORECE", 1, "", hidden),
             number("VRTAXAADMI", "Taxa", hidden),
             text("NRDIASADMI", 3, "Prazo", hidden),
             text("CDFORMPGTO", 2, "Cód. Forma de Pagamento", hidden),
             text("NMFORMPGTO", 30, "Forma de Pagamento", hidden),
             text("IDTPFORPGTOMOD", 1, "", hidden),
         })
        cdsVdModPedWeb.addField(field);
    cdsVdModPedWeb.fieldByName("VRTAXAADMI").setRange(0.0, std::nullopt);
    for (data::FieldDef field : {
             text("CDTIPORECE", 3, "Código"),
             text("NMTIPORECE", 40, "Descrição"),
             text("IDTIPORECE", 1, "Tipo", hidden),
             number("VRTAXAADMI", "Taxa", {.format = "###0.00"}),
             text("NRDIASADMI", 3, "Prazo(Dias)"),
         })
        cdsTipoRece.addField(field);
    cdsFormPgto.addField(text("CDFORMPGTO", 2, "Código"));
    cdsFormPgto.addField(text("NMFORMPGTO", 30, "Descrição"));

    tshModPgto.setCaption("Modalidade");
    detailGrid(dbgMod, dtsModPedWeb, false);
    dbgMod.addColumn("CDMODPGTO", 90).setButton(ui::ColumnButton::Ellipsis);
    dbgMod.addColumn("DSMODPGTO", 150).setReadOnly(true);
    dbgMod.addColumn("CDMODEXTERNO", 80);
    dbgMod.addColumn("CDTIPORECE", 95);
    dbgMod.addColumn("NMTIPORECE", 150).setReadOnly(true);
    dbgMod.addColumn("VRTAXAADMI", 60);
    dbgMod.addColumn("NRDIASADMI", 60);
    dbgMod.addColumn("CDFORMPGTO");
    dbgMod.addColumn("NMFORMPGTO", 200).setReadOnly(true);
}

}  // namespace pedweb::screens
