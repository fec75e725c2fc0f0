// Definition of PED14000: the received orders and their items (view only),
// and the data page's own page controls.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

// Prepares the data page and its received orders: page controls first, then the looks of the two
// data sets, then the two grids that show them. Looks and grid columns are tied together only by
// column name, so a renamed column must be changed in both places. Both grids are built for
// viewing.
void TfrmPedWebService::defineOrderPage() {
    tshDados.setCaption("Dados");
    // The data page starts disabled, and nothing in this method enables it.
    tshDados.setEnabled(false);
    pgcDados.setAlign(ui::Align::Client);
    pgcDados.setActivePage(tshCliente);
    pgcProdutos.setActivePage(tshProd);

    cdsPedPedWeb.setLooks({
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDFILIAL", "Filial"),
        look("NRPEDIDO", "Nr. Pedido"),
        look("CDPEDEXTERNO", "Cód. Site"),
        look("DTPEDIDO", "Dt. Pedido"),
        look("DTENTPED", "Dt. Entrega"),
        look("IDTPIJURCLIE", "", hidden),
        look("NRINSJURCLIE", "Inscrição Jurídica", hidden),
        look("NMRAZSOCCLIE", "Cliente"),
        look("RODAPE", "", hidden),
        look("IDSITPEDIDO", "", hidden),
        look("CDCLIEEXTERNO", "Cód. Clie. Externo"),
    });
    // The hidden entries include the keys NRSEQWEBSERVICE, CDFILIAL and NRPEDIDO, which the order
    // list carries too; here the item number is the one shown.
    cdsItemPedWeb.setLooks({
        look("RODAPE", "", hidden),
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDFILIAL", "", hidden),
        look("NRPEDIDO", "", hidden),
        look("NRITEMPED", "Nr. Item"),
        look("CDPEDEXTERNO", "", hidden),
        look("CDITPEDEXTERNO", "Cód. Site"),
        look("CDPRODUTO", "", hidden),
        look("CDARVPROD", "Cód. Produto"),
        look("NMPRODUTO", "Produto"),
        look("CDPRODEXTERNO", "Cód. Prod. Externo"),
        look("IDSITITEMPED", "", hidden),
    });

    tshPedidos.setCaption("Pedidos");
    pgcPedidos.setAlign(ui::Align::Client);
    pgcPedidos.setActivePage(tshPed);
    tshPed.setCaption("Pedidos");
    tshItem.setCaption("Itens");
    // The first element of each list below names Column so that the loop can deduce the list's
    // type; the plain braces after it are then converted to Column.
    struct Column {
        const char* field;
        int width;
    };
    // Passing true takes back the Editing and ConfirmDelete options that listGridOptions has just
    // set, and also makes the grid itself read-only.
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
