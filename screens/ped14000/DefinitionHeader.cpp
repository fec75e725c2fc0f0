// Definition of PED14000: toolbar and menus, the parameter records and
// their list grid, and the screen's message catalogue.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

void TfrmPedWebService::defineToolbar() {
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
    N1.setCaption("-");
    mnuDados.setCaption("&Dados");
    mnuDadosClientes.setCaption("&Clientes");
    mnuDadosProdutos.setCaption("&Produtos");
    mnuDadosFotos.setCaption("&Fotos");
    mnuDadosModalidade.setCaption("&Modalidade");
    mnuDadosPedidos.setCaption("P&edidos");
    mnuDadosItens.setCaption("&Itens");
    mnuCadAuto.setCaption("Cadastro Automático");
    mnuCadAuto.setHint("Cadastro Automático");
    mnuCadAuto.setShortcut("Ctrl+A");
    tshPadrao.setCaption("Web-Service");
}

void TfrmPedWebService::defineHeaderDataSets() {
    for (data::FieldDef field : {
             text("NRSEQWEBSERVICE", 4, "Número", {.mask = "9999;1; "}),
             text("DSWEBSERVICE", 50, "Web-Service"),
             text("DSWEBSERVICEURL", 100, "URL do Domínio"),
             text("DSCHAVECLIENTE", 100, "Chave do Consumidor", hidden),
             text("DSSENHACLIENTE", 100, "Segredo do Consumidor", hidden),
             text("CDPRECOBASE", 2, "", {.visible = false, .mask = "99;1; "}),
             text("DSPRECOBASE", 30, "", hidden),
             text("CDOPERADOR", 12, "", {.visible = false, .mask = "999999999999;1; "}),
             text("NMOPERADOR", 40, "", hidden),
             text("IDTIPOOPERWEB", 1, "", hidden),
             text("CDTIPOOPERWEB", 2, "", {.visible = false, .mask = "99;1; "}),
             text("NMTIPOOPER", 30, "", hidden),
             text("CDFILIAL", 4, "", hidden),
             text("NMFILIAL", 30, "", hidden),
             text("CDVENDEDOR", 4, "", {.visible = false, .mask = "9999;1; "}),
             text("NMRAZSOCVEN", 50, "", hidden),
             text("CDMODPGTO", 5, "", {.visible = false, .mask = "99999;1; "}),
             text("DSMODPGTO", 100, "", hidden),
             text("RODAPE", 55, "", hidden),
             text("IDUTTABELAAUX", 1, "", hidden),
             text("IDTIPOPEDIDOWEB", 1, "", hidden),
         })
        cdsPedidoWeb.addField(field);
    cdsVdPedWeb.addField(text("NRSEQWEBSERVICE", 4, "Número"));
    cdsPrecoBase.addField(text("CDPRECOBASE", 2, "Código"));
    cdsPrecoBase.addField(text("DSPRECOBASE", 30, "Tabela de Preço"));
    dtsPadrao.setDataSet(&cdsPedidoWeb);
}

void TfrmPedWebService::defineListGrid() {
    dbgPadrao.addColumn("NRSEQWEBSERVICE", 80).setReadOnly(true);
    dbgPadrao.addColumn("DSWEBSERVICE", 250);
    dbgPadrao.addColumn("DSWEBSERVICEURL", 350);
    listGridOptions(dbgPadrao, false);
}

void TfrmPedWebService::defineCatalog() {
    for (const char* line : {
             "Cd_inf|Código deve ser informado.",
             "Web_cad|Web Service já cadastrado.",
             "Nm_inf|Nome deve ser informado.",
             "Excl|Confirma exclusão?",
             "Fili_N_cad|Filial não cadastrada.",
             "Vend_N_cad|Vendedor não cadastrado.",
             "TpOper_N_cad|Tipo de operação não cadastrado.",
             "Preco_N_cad|Tabela de preço não cadastrada.",
             "Mod_N_cad|Modalidade de pagamento não cadastrada.",
             "Oper_N_cad|Operador não cadastrado.",
             "Alt_PrBase_S_N|A alteração da tabela de preço fará com que o preço dos produtos "
             "associados a este web-service mude, ou não aparecerão mais caso não tenham. "
             "Deseja apagar os produtos?",
             "Cliente_inf|Cliente deve ser informado.",
             "Cliente_N_cad|Cliente não cadastrado.",
             "Cliente_cad|Cliente já cadastrado.",
             "Sim|Sim",
             "Não|Não",
             "Prod_inf|Código deve ser informado.",
             "Prod_cad|Produto não cadastrado.",
             "Prod_ja_cad|Produto já cadastrado.",
             "PrBs_N_inf|Tabela de Preço deve ser informada.",
             "Prod|Produto|Não há produto cadastrado.",
             "Mod_inf|Modalidade de Pagamento deve ser informada.",
             "Mod_ja_cad|Modalidade de Pagamento já cadastrada.",
             "Mod_Conf|Confirme a inclusão da modalidade de pagamento.",
             "TipoRece_inf|Tipo de Recebimento deve ser informado.",
             "TipoRece_N_cad|Tipo de Recebimento não cadastrado.",
             "FormPgto_N_cad|Forma de Pagamento não cadastrada.",
             "Taxa_<_0|A Taxa não pode ser menor do que zero.",
             "Prazo_<_0|O Prazo (Dias) não pode ser menor do que zero.",
         })
        msgPadrao.addLine(line);
}

}  // namespace pedweb::screens
