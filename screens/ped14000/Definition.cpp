// The screen definition of PED14000: the control tree in one place (each
// page's settings beside it in its own Definition*.cpp).
#include "../Cli_ped14000.h"

namespace pedweb::screens {

// Builds the control tree in the initialiser list, then sets it up in the body. Each parent has to
// exist before its children are added to it, and the pages before the menu items that take them,
// such as mnuDadosProdutos with tshProd. C++ initialises members in the order the class declares
// them, not in the order written here, so a control added or moved must keep its place in the
// declaration as well.
TfrmPedWebService::TfrmPedWebService()
    : TBaseGridScreen("frmPedWebService", "TfrmPedWebService", "PED14000",
                      "Parâmetros de Web-Service"),
      sbtCadAuto(panMenu.add<ui::ToolbarButton>("sbtCadAuto")),
      mnuMeta(mnuOperacao.add<ui::MenuItem>("mnuMeta")),
      mnuProdutos(mnuOperacao.add<ui::MenuItem>("mnuProdutos")),
      N1(mnuOperacao.add<ui::MenuItem>("N1")),
      mnuCadAuto(mnuManutencao.add<ui::MenuItem>("mnuCadAuto")),
      tshFormulario(pgcPadrao.add<ui::Page>("tshFormulario")),
      tshDados(pgcPadrao.add<ui::Page>("tshDados")),
      pgcDados(tshDados.add<ui::PageControl>("pgcDados")),
      tshCliente(pgcDados.add<ui::Page>("tshCliente")),
      tshProduto(pgcDados.add<ui::Page>("tshProduto")),
      tshModPgto(pgcDados.add<ui::Page>("tshModPgto")),
      tshPedidos(pgcDados.add<ui::Page>("tshPedidos")),
      pgcProdutos(tshProduto.add<ui::PageControl>("pgcProdutos")),
      tshProd(pgcProdutos.add<ui::Page>("tshProd")),
      tshFoto(pgcProdutos.add<ui::Page>("tshFoto")),
      pgcPedidos(tshPedidos.add<ui::PageControl>("pgcPedidos")),
      tshPed(pgcPedidos.add<ui::Page>("tshPed")),
      tshItem(pgcPedidos.add<ui::Page>("tshItem")),
      mnuDados(mnuOperacao.add<ui::PageMenuItem>("mnuDados", tshDados)),
      mnuDadosClientes(mnuDados.add<ui::PageMenuItem>("mnuDadosClientes", tshCliente)),
      mnuDadosProdutos(mnuDados.add<ui::PageMenuItem>("mnuDadosProdutos", tshProd)),
      mnuDadosFotos(mnuDados.add<ui::PageMenuItem>("mnuDadosFotos", tshFoto)),
      mnuDadosModalidade(mnuDados.add<ui::PageMenuItem>("mnuDadosModalidade", tshModPgto)),
      mnuDadosPedidos(mnuDados.add<ui::PageMenuItem>("mnuDadosPedidos", tshPed)),
      mnuDadosItens(mnuDados.add<ui::PageMenuItem>("mnuDadosItens", tshItem)),
      Panel1(tshFormulario.add<ui::Panel>("Panel1")),
      ScrollBox1(Panel1.add<ui::ScrollBox>("ScrollBox1")),
      panPedidoWeb(ScrollBox1.add<ui::Panel>("panPedidoWeb")),
      // Form page controls, created in tab order.
      dbeNRSEQWEBSERVICE(panPedidoWeb.add<ui::DBEdit>("dbeNRSEQWEBSERVICE")),
      dbeDSWEBSERVICE(panPedidoWeb.add<ui::DBEdit>("dbeDSWEBSERVICE")),
      dbeDSWEBSERVICEURL(panPedidoWeb.add<ui::DBEdit>("dbeDSWEBSERVICEURL")),
      dbeDSCHAVECLIENTE(panPedidoWeb.add<ui::DBEdit>("dbeDSCHAVECLIENTE")),
      dbeDSSENHACLIENTE(panPedidoWeb.add<ui::DBEdit>("dbeDSSENHACLIENTE")),
      dbeCDFILIAL(panPedidoWeb.add<ui::DBEdit>("dbeCDFILIAL")),
      dbeNMFILIAL(panPedidoWeb.add<ui::DBEdit>("dbeNMFILIAL")),
      dbeCDVENDEDOR(panPedidoWeb.add<ui::DBEdit>("dbeCDVENDEDOR")),
      dbeNMRAZSOCVEN(panPedidoWeb.add<ui::DBEdit>("dbeNMRAZSOCVEN")),
      dbeCDTIPOOPERWEB(panPedidoWeb.add<ui::DBEdit>("dbeCDTIPOOPERWEB")),
      dbeNMTIPOOPER(panPedidoWeb.add<ui::DBEdit>("dbeNMTIPOOPER")),
      dbeCDPRECOBASE(panPedidoWeb.add<ui::DBEdit>("dbeCDPRECOBASE")),
      dbeDSPRECOBASE(panPedidoWeb.add<ui::DBEdit>("dbeDSPRECOBASE")),
      dbeCDMODPGTO(panPedidoWeb.add<ui::DBEdit>("dbeCDMODPGTO")),
      dbeDSMODPGTO(panPedidoWeb.add<ui::DBEdit>("dbeDSMODPGTO")),
      dbeCDOPERADOR(panPedidoWeb.add<ui::DBEdit>("dbeCDOPERADOR")),
      dbeNMOPERADOR(panPedidoWeb.add<ui::DBEdit>("dbeNMOPERADOR")),
      btnFili(panPedidoWeb.add<ui::LookupButton>("btnFili")),
      btnVend(panPedidoWeb.add<ui::LookupButton>("btnVend")),
      btnTipoOper(panPedidoWeb.add<ui::LookupButton>("btnTipoOper")),
      btnPrcBase(panPedidoWeb.add<ui::LookupButton>("btnPrcBase")),
      btnModPgto(panPedidoWeb.add<ui::LookupButton>("btnModPgto")),
      btnOperador(panPedidoWeb.add<ui::LookupButton>("btnOperador")),
      chbUtiTabAux(panPedidoWeb.add<ui::DBCheckBox>("chbUtiTabAux")),
      rdgTpPedidoWeb(panPedidoWeb.add<ui::RadioGroup>("rdgTpPedidoWeb")),
      // Detail pages.
      panCliente(tshCliente.add<ui::Panel>("panCliente")),
      dbgCliente(panCliente.add<ui::DBGrid>("dbgCliente")),
      splClie(panCliente.add<ui::Splitter>("splClie")),
      dbgClieAux(panCliente.add<ui::DBGrid>("dbgClieAux")),
      panProduto(tshProd.add<ui::Panel>("panProduto")),
      dbgProduto(panProduto.add<ui::DBGrid>("dbgProduto")),
      splProd(panProduto.add<ui::Splitter>("splProd")),
      dbgProdAux(panProduto.add<ui::DBGrid>("dbgProdAux")),
      dbgFoto(tshFoto.add<ui::DBGrid>("dbgFoto")),
      dbgMod(tshModPgto.add<ui::DBGrid>("dbgMod")),
      dbgPed(tshPed.add<ui::DBGrid>("dbgPed")),
      dbgItem(tshItem.add<ui::DBGrid>("dbgItem")) {
    // From here on the controls exist and the define methods give them captions, positions and
    // data bindings. They may refer to any control of the tree, even one on another page. Labels
    // are the exception to the tree above: the form page creates its own as it goes.
    defineToolbar();
    defineHeaderDataSets();
    defineListGrid();
    defineFormPage();
    defineLookups();
    defineClientPage();
    defineProductPage();
    definePaymentPage();
    defineOrderPage();
    // Filled before the events are bound, since handlers take their error texts and dialog titles
    // from this catalogue.
    defineCatalog();
    // Registration is by hand: a data set added to the screen has to be entered here as well. The
    // list holds addresses, so the members themselves are registered and not copies. The
    // validation sets, such as cdsVdCliePedWeb, are included beside the visible lists they serve.
    for (auto* ds : {&cdsPedidoWeb, &cdsVdPedWeb, &cdsPrecoBase, &cdsCliePedWeb, &cdsVdCliePedWeb,
                     &cdsClieAux, &cdsCliente, &cdsProdPedWeb, &cdsVdProdPedWeb, &cdsProdAux,
                     &cdsProd, &cdsFotoPedWeb, &cdsSeqFoto, &cdsModPedWeb, &cdsVdModPedWeb,
                     &cdsTipoRece, &cdsFormPgto, &cdsPedPedWeb, &cdsItemPedWeb})
        registerDataSet(*ds);
    // A query is not itself registered but the data set inside it, so these need a loop of their
    // own.
    for (auto* q : {&qryFili, &qryVend, &qryPesqTipoOper, &qryModPgto, &qryOper, &qryCdCliente,
                    &qryValidaProd})
        registerDataSet(q->dataSet());
    // Comes last so that changes made during setup cannot reach a handler while pages or data sets
    // are still incomplete. Setup that should trigger a handler would have to come after this
    // line.
    bindEvents();
}

TfrmPedWebService::~TfrmPedWebService() {
    // A destructor's body runs before the members are destroyed. The edits were given the
    // addresses of data sources, so the controls are taken down while those sources still exist;
    // leaving this to member destruction would make the outcome depend on declaration order.
    destroyControls();
}

}  // namespace pedweb::screens
