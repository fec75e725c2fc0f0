// Definition of PED14000: the received orders and their items (view only),
// and the data page's own page controls.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

void TfrmPedWebService::defineOrderPage() {
    tshDados.setCaption("Dados");
    tshDados.setEnabled(false);
    pgcDados.setAlign(ui::Align::Client);
    pgcDados.setActivePage(tshCliente);
    pgcProdutos.setActivePage(tshProd);

    for (data::FieldDef field : {
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDFILIAL", 4, "Filial"),
             text("NRPEDIDO", 10, "Nr. Pedido"),
             text("CDPEDEXTERNO", 20, "Cód. Site"),
             dateTime("DTPEDIDO", "Dt. Pedido"),
             dateTime("DTENTPED", "Dt. Entrega"),
             text("IDTPIJURCLIE", 1, "", hidden),
             text("NRINSJURCLIE", 20, "Inscrição Jurídica", hidden),
             text("NMRAZSOCCLIE", 50, "Cliente"),
             text("RODAPE", 71, "", hidden),
             text("IDSITPEDIDO", 1, "", hidden),
             text("CDCLIEEXTERNO", 20, "Cód. Clie. Externo"),
         })
        cdsPedPedWeb.addField(field);
    for (data::FieldDef field : {
             text("RODAPE", 71, "", hidden),
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDFILIAL", 4, "", hidden),
             text("NRPEDIDO", 10, "", hidden),
             text("NRITEMPED", 10, "Nr. Item"),
             text("CDPEDEXTERNO", 20, "", hidden),
             text("CDITPEDEXTERNO", 20, "Cód. Site"),
             text("CDPRODUTO", 10, "", hidden),
             text("CDARVPROD", 20, "Cód. Produto"),
             text("NMPRODUTO", 50, "Produto"),
             text("CDPRODEXTERNO", 20, "Cód. Prod. Externo"),
             text("IDSITITEMPED", 1, "", hidden),
         })
        cdsItemPedWeb.addField(field);

    tshPedidos.setCaption("Pedidos");
    pgcPedidos.setAlign(ui::Align::Client);
    pgcPedidos.setActivePage(tshPed);
    tshPed.setCaption("Pedidos");
    tshItem.setCaption("Itens");
    struct Column {
        const char* field;
        int width;
    };
    detailGrid(dbgPed, dtsPedPedWeb, true);
    for (Column c : {Column{"CDFILIAL", 30},
                     {"NRPEDIDO", 70},
                     {"CDPEDEXTERNO", 80},
                     {"DTPEDIDO", 80},
                     {"DTENTPED", 80},
                     {"NRINSJURCLIE", 110},
                     {"NMRAZSOCCLIE", 250},
                     {"CDCLIEEXTERNO", 100}})
        dbgPed.addColumn(c.field, c.width);
    detailGrid(dbgItem, dtsItemPedWeb, true);
    for (Column c : {Column{"NRITEMPED", 80},
                     {"CDITPEDEXTERNO", 80},
                     {"CDARVPROD", 100},
                     {"NMPRODUTO", 250},
                     {"CDPRODEXTERNO", 100}})
        dbgItem.addColumn(c.field, c.width);
}

}  // namespace pedweb::screens
