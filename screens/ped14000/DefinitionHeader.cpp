// Definition of PED14000: toolbar and menus, the parameter records and
// their list grid, and the screen's message catalogue.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"
#include "Messages.h"

namespace pedweb::screens {

using namespace def;

void TfrmPedWebService::defineToolbar() {
    // The button spans 201 to 222, and the print, help and close buttons are placed to its right,
    // the first at 236. Widening it by more than 14 would cover the print button.
    sbtCadAuto.setBounds(201, 4, 21, 21);
    sbtCadAuto.setFlat(true);
    sbtCadAuto.setGlyph("cadauto");
    sbtCadAuto.setHint("Cadastro Automático");
    sbtImprimir.setEnabled(false);
    sbtImprimir.setLeft(236);
    sbtAjuda.setLeft(280);
    sbtFechar.setLeft(341);
    mnuMeta.setCaption("&Meta de Venda");
    mnuMeta.setChecked(true);
    mnuProdutos.setCaption("&Produtos");
    // A caption of a single dash makes the menu item a separator line.
    N1.setCaption("-");
    mnuDados.setCaption("&Dados");
    mnuDadosClientes.setCaption("&Clientes");
    mnuDadosProdutos.setCaption("&Produtos");
    mnuDadosFotos.setCaption("&Fotos");
    mnuDadosModalidade.setCaption("&Modalidade");
    // The access key is E because P already belongs to Produtos in the same menu.
    mnuDadosPedidos.setCaption("P&edidos");
    mnuDadosItens.setCaption("&Itens");
    mnuCadAuto.setCaption("Cadastro Automático");
    mnuCadAuto.setHint("Cadastro Automático");
    mnuCadAuto.setShortcut("Ctrl+A");
    tshPadrao.setCaption("Web-Service");
}

void TfrmPedWebService::defineHeaderDataSets() {
    // Codes that are hidden but masked spell out visible = false, since the hidden constant brings
    // no mask. The nines limit the digits: four for the web service number, two for the price
    // table.
    cdsPedidoWeb.setLooks({
        look("NRSEQWEBSERVICE", "Número", {.mask = "9999;1; "}),
        look("DSWEBSERVICE", "Web-Service"),
        look("DSWEBSERVICEURL", "URL do Domínio"),
        look("DSCHAVECLIENTE", "Chave do Consumidor", hidden),
        look("DSSENHACLIENTE", "Segredo do Consumidor", hidden),
        look("CDPRECOBASE", "", {.visible = false, .mask = "99;1; "}),
        look("DSPRECOBASE", "", hidden),
        look("CDOPERADOR", "", {.visible = false, .mask = "999999999999;1; "}),
        look("NMOPERADOR", "", hidden),
        look("IDTIPOOPERWEB", "", hidden),
        look("CDTIPOOPERWEB", "", {.visible = false, .mask = "99;1; "}),
        look("NMTIPOOPER", "", hidden),
        look("CDFILIAL", "", hidden),
        look("NMFILIAL", "", hidden),
        look("CDVENDEDOR", "", {.visible = false, .mask = "9999;1; "}),
        look("NMRAZSOCVEN", "", hidden),
        look("CDMODPGTO", "", {.visible = false, .mask = "99999;1; "}),
        look("DSMODPGTO", "", hidden),
        look("RODAPE", "", hidden),
        look("IDUTTABELAAUX", "", hidden),
        look("IDTIPOPEDIDOWEB", "", hidden),
    });
    cdsVdPedWeb.setLooks({look("NRSEQWEBSERVICE", "Número")});
    cdsPrecoBase.setLooks({look("CDPRECOBASE", "Código"), look("DSPRECOBASE", "Tabela de Preço")});
    // The edits of the form page are bound to dtsPadrao and not to the data set, so this one link
    // supplies them all with the current record.
    dtsPadrao.setDataSet(&cdsPedidoWeb);
}

void TfrmPedWebService::defineListGrid() {
    dbgPadrao.addColumn("NRSEQWEBSERVICE", 80).setReadOnly(true);
    dbgPadrao.addColumn("DSWEBSERVICE", 250);
    dbgPadrao.addColumn("DSWEBSERVICEURL", 350);
    listGridOptions(dbgPadrao, false);
}

void TfrmPedWebService::defineCatalog() {
    // Only messages listed in kAll enter the catalogue. A new text used through CatalogText has to
    // be in that list, not merely declared beside it.
    for (const host::Message& message : ped14000::msg::kAll) msgPadrao.add(message);
}

}  // namespace pedweb::screens
