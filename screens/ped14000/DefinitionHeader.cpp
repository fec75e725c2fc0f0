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
    mnuCadAuto.setCaption("Cadastro Automático");
    mnuCadAuto.setHint("Cadastro Automático");
    mnuCadAuto.setShortcut("Ctrl+A");
    tshPadrao.setCaption("Web-Service");
}

void TfrmPedWebService::defineHeaderDataSets() {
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
