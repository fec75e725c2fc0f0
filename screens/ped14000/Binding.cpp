// The one binding table of PED14000's events, and the list of the events
// the screen declares, which the binding must cover exactly once each.
#include "../Cli_ped14000.h"
#include "host/EventBinding.h"

namespace pedweb::screens {

const std::vector<std::string_view>& TfrmPedWebService::declaredEvents() {
    static const std::vector<std::string_view> events{
        "netWebService.BeforeConnect",
        "pgcPadrao.OnChange",
        "pgcDados.OnChange",
        "pgcProdutos.OnChange",
        "pgcPedidos.OnChange",
        "mnuMeta.OnClick",
        "mnuProdutos.OnClick",
        "sbtImprimir.OnClick",
        "sbtCadAuto.OnClick",
        "mnuCadAuto.OnClick",
        "dtsPadrao.OnStateChange",
        "cdsPedidoWeb.AfterOpen",
        "cdsPedidoWeb.AfterInsert",
        "cdsPedidoWeb.BeforePost",
        "cdsPedidoWeb.AfterPost",
        "cdsPedidoWeb.AfterCancel",
        "cdsPedidoWeb.AfterDelete",
        "cdsPedidoWeb.AfterScroll",
        "cdsVdPedWeb.AfterPost",
        "cdsVdPedWeb.AfterDelete",
        "cdsPedidoWebIDTIPOPEDIDOWEB.OnSetText",
        "rdgTpPedidoWeb.OnClick",
        "dbeNRSEQWEBSERVICE.OnExit",
        "dbgPadrao.OnColExit",
        "dbgClieAux.OnColExit",
        "dbgProdAux.OnColExit",
        "dbgPed.OnColExit",
        "dbgItem.OnColExit",
        "btnFili.OnBeforePesq",
        "btnFili.OnAfterPesq",
        "btnVend.OnBeforePesq",
        "btnVend.OnAfterPesq",
        "btnTipoOper.OnBeforePesq",
        "btnTipoOper.OnAfterPesq",
        "btnPrcBase.OnBeforePesq",
        "btnPrcBase.OnAfterPesq",
        "btnModPgto.OnBeforePesq",
        "btnModPgto.OnAfterPesq",
        "btnOperador.OnBeforePesq",
        "btnOperador.OnAfterPesq",
        "dbeCDFILIAL.OnChange",
        "dbeCDFILIAL.OnExit",
        "dbeCDVENDEDOR.OnChange",
        "dbeCDVENDEDOR.OnExit",
        "dbeCDTIPOOPERWEB.OnChange",
        "dbeCDTIPOOPERWEB.OnExit",
        "dbeCDPRECOBASE.OnChange",
        "dbeCDPRECOBASE.OnExit",
        "dbeCDMODPGTO.OnChange",
        "dbeCDMODPGTO.OnExit",
        "dbeCDOPERADOR.OnChange",
        "dbeCDOPERADOR.OnExit",
        "cdsCliePedWeb.AfterInsert",
        "cdsCliePedWeb.AfterEdit",
        "cdsCliePedWeb.BeforePost",
        "cdsCliePedWeb.AfterPost",
        "cdsCliePedWeb.AfterDelete",
        "cdsVdCliePedWeb.AfterInsert",
        "cdsVdCliePedWeb.BeforePost",
        "cdsVdCliePedWeb.AfterPost",
        "cdsVdCliePedWeb.AfterDelete",
        "cdsCliePedWebNRINSJURCLIE.OnChange",
        "cdsCliePedWebNRINSJURCLIE.OnGetText",
        "cdsVdCliePedWebNRINSJURCLIE.OnGetText",
        "cdsClienteNRINSJURCLIE.OnGetText",
        "cdsCliePedWebIDATUALIZADO.OnGetText",
        "cdsCliePedWebIDATUALIZADO.OnSetText",
        "cdsVdCliePedWebIDATUALIZADO.OnGetText",
        "cdsVdCliePedWebIDATUALIZADO.OnSetText",
        "dtsCliePedWeb.OnStateChange",
        "dbgCliente.OnColEnter",
        "dbgCliente.OnColExit",
        "dbgCliente.OnEditButtonClick",
        "dbgCliente.OnKeyDown",
        "dbgCliente.OnKeyPress",
        "dbgClieAux.OnKeyDown",
        "dbgClieAux.OnKeyPress",
        "dbgProduto.OnKeyDown",
        "dbgProduto.OnKeyPress",
        "dbgProdAux.OnKeyDown",
        "dbgProdAux.OnKeyPress",
        "dbgMod.OnKeyDown",
        "dbgPed.OnKeyDown",
        "dbgPed.OnKeyPress",
        "dbgItem.OnKeyDown",
        "dbgItem.OnKeyPress",
        "cdsProdPedWeb.AfterInsert",
        "cdsProdPedWeb.BeforePost",
        "cdsProdPedWeb.AfterPost",
        "cdsProdPedWeb.AfterDelete",
        "cdsVdProdPedWeb.AfterPost",
        "cdsVdProdPedWeb.AfterDelete",
        "cdsProdPedWebCDARVPROD.OnChange",
        "cdsProdPedWebIDATUALIZADO.OnGetText",
        "cdsProdPedWebIDATUALIZADO.OnSetText",
        "cdsVdProdPedWebIDATUALIZADO.OnGetText",
        "cdsVdProdPedWebIDATUALIZADO.OnSetText",
        "dtsProdPedWeb.OnStateChange",
        "dbgProduto.OnColExit",
        "dbgProduto.OnEditButtonClick",
        "cdsFotoPedWeb.AfterInsert",
        "cdsFotoPedWeb.BeforePost",
        "cdsFotoPedWeb.AfterPost",
        "cdsFotoPedWeb.AfterDelete",
        "cdsFotoPedWebIDFOTOPRINC.OnGetText",
        "cdsFotoPedWebIDFOTOPRINC.OnSetText",
        "dtsFotoPedWeb.OnStateChange",
        "dbgFoto.OnColExit",
        "dbgFoto.OnKeyPress",
        "cdsModPedWeb.AfterInsert",
        "cdsModPedWeb.BeforePost",
        "cdsModPedWeb.AfterPost",
        "cdsModPedWeb.AfterDelete",
        "cdsModPedWeb.AfterScroll",
        "cdsVdModPedWeb.AfterPost",
        "cdsVdModPedWeb.AfterDelete",
        "cdsModPedWebCDMODPGTO.OnChange",
        "cdsModPedWebCDTIPORECE.OnChange",
        "cdsModPedWebCDFORMPGTO.OnChange",
        "dtsModPedWeb.OnStateChange",
        "dbgMod.OnColEnter",
        "dbgMod.OnColExit",
        "dbgMod.OnEditButtonClick",
        "dbgMod.OnKeyPress",
        "dtsVdModPedWeb.OnStateChange",
        "dtsPedPedWeb.OnStateChange",
        "dtsItemPedWeb.OnStateChange",
        "cdsPedPedWebNRINSJURCLIE.OnGetText",
    };
    return events;
}

void TfrmPedWebService::bindEvents() {
    using Self = TfrmPedWebService;
    using Button = ui::ToolbarButton;
    using Item = ui::MenuItem;
    using Lookup = ui::LookupButton;
    using Grid = ui::DBGrid;
    using Pages = ui::PageControl;
    host::EventBinder<Self> bind(*this);

    bind.onSlot("netWebService", "BeforeConnect", netWebService.BeforeConnect,
                &Self::netWebServiceBeforeConnect)
        .on("pgcPadrao", "OnChange", &Pages::onChange, &Self::pgcPadraoChange)
        .on("pgcDados", "OnChange", &Pages::onChange, &Self::pgcDadosChange)
        .on("pgcProdutos", "OnChange", &Pages::onChange, &Self::pgcProdutosChange)
        .on("pgcPedidos", "OnChange", &Pages::onChange, &Self::pgcPedidosChange)
        .on("mnuMeta", "OnClick", &Item::onClick, &Self::mnuMetaClick)
        .on("mnuProdutos", "OnClick", &Item::onClick, &Self::mnuProdutosClick)
        .on("sbtImprimir", "OnClick", &Button::onClick, &Self::sbtImprimirClick)
        .on("sbtCadAuto", "OnClick", &Button::onClick, &Self::sbtCadAutoClick)
        .on("mnuCadAuto", "OnClick", &Item::onClick, &Self::sbtCadAutoClick)
        .onSlot("dtsPadrao", "OnStateChange", dtsPadrao.onStateChange, &Self::dtsPadraoStateChange);

    // The parameter record; its post and delete handlers serve the
    // validation copy too.
    bind.onSlot("cdsPedidoWeb", "AfterOpen", cdsPedidoWeb.afterOpen, &Self::cdsPedidoWebAfterOpen)
        .onSlot("cdsPedidoWeb", "AfterInsert", cdsPedidoWeb.afterInsert,
                &Self::cdsPedidoWebAfterInsert)
        .onSlot("cdsPedidoWeb", "BeforePost", cdsPedidoWeb.beforePost,
                &Self::cdsPedidoWebBeforePost)
        .onSlot("cdsPedidoWeb", "AfterPost", cdsPedidoWeb.afterPost, &Self::cdsPedidoWebAfterPost)
        .onSlot("cdsPedidoWeb", "AfterCancel", cdsPedidoWeb.afterCancel,
                &Self::cdsPedidoWebAfterCancel)
        .onSlot("cdsPedidoWeb", "AfterDelete", cdsPedidoWeb.afterDelete,
                &Self::cdsPedidoWebAfterDelete)
        .onSlot("cdsPedidoWeb", "AfterScroll", cdsPedidoWeb.afterScroll,
                &Self::cdsPedidoWebAfterScroll)
        .onSlot("cdsVdPedWeb", "AfterPost", cdsVdPedWeb.afterPost, &Self::cdsPedidoWebAfterPost)
        .onSlot("cdsVdPedWeb", "AfterDelete", cdsVdPedWeb.afterDelete,
                &Self::cdsPedidoWebAfterDelete)
        .onSlot("cdsPedidoWebIDTIPOPEDIDOWEB", "OnSetText",
                cdsPedidoWeb.fieldByName("IDTIPOPEDIDOWEB").onSetText,
                &Self::cdsPedidoWebIDTIPOPEDIDOWEBSetText)
        .on("rdgTpPedidoWeb", "OnClick", &ui::RadioGroup::onClick, &Self::rdgTpPedidoWebClick)
        .on("dbeNRSEQWEBSERVICE", "OnExit", &ui::Control::onExit, &Self::dbeNRSEQWEBSERVICEExit);
    for (const char* grid : {"dbgPadrao", "dbgClieAux", "dbgProdAux", "dbgPed", "dbgItem"})
        bind.on(grid, "OnColExit", &Grid::onColExit, &Self::dbgPadraoColExit);

    // Lookups of the default codes.
    bind.on("btnFili", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnFiliBeforePesq)
        .on("btnFili", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnFiliAfterPesq)
        .on("btnVend", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnVendBeforePesq)
        .on("btnVend", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnVendAfterPesq)
        .on("btnTipoOper", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnTipoOperBeforePesq)
        .on("btnTipoOper", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnTipoOperAfterPesq)
        .on("btnPrcBase", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnPrcBaseBeforePesq)
        .on("btnPrcBase", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnPrcBaseAfterPesq)
        .on("btnModPgto", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnModPgtoBeforePesq)
        .on("btnModPgto", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnModPgtoAfterPesq)
        .on("btnOperador", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnOperadorBeforePesq)
        .on("btnOperador", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnOperadorAfterPesq)
        .on("dbeCDFILIAL", "OnChange", &ui::Edit::onChange, &Self::dbeCDFILIALChange)
        .on("dbeCDFILIAL", "OnExit", &ui::Control::onExit, &Self::dbeCDFILIALExit)
        .on("dbeCDVENDEDOR", "OnChange", &ui::Edit::onChange, &Self::dbeCDVENDEDORChange)
        .on("dbeCDVENDEDOR", "OnExit", &ui::Control::onExit, &Self::dbeCDVENDEDORExit)
        .on("dbeCDTIPOOPERWEB", "OnChange", &ui::Edit::onChange, &Self::dbeCDTIPOOPERWEBChange)
        .on("dbeCDTIPOOPERWEB", "OnExit", &ui::Control::onExit, &Self::dbeCDTIPOOPERWEBExit)
        .on("dbeCDPRECOBASE", "OnChange", &ui::Edit::onChange, &Self::dbeCDPRECOBASEChange)
        .on("dbeCDPRECOBASE", "OnExit", &ui::Control::onExit, &Self::dbeCDPRECOBASEExit)
        .on("dbeCDMODPGTO", "OnChange", &ui::Edit::onChange, &Self::dbeCDMODPGTOChange)
        .on("dbeCDMODPGTO", "OnExit", &ui::Control::onExit, &Self::dbeCDMODPGTOExit)
        .on("dbeCDOPERADOR", "OnChange", &ui::Edit::onChange, &Self::dbeCDOPERADORChange)
        .on("dbeCDOPERADOR", "OnExit", &ui::Control::onExit, &Self::dbeCDOPERADORExit);

    // The client list; its validation copy shares the list's handlers.
    for (auto* ds : {&cdsCliePedWeb, &cdsVdCliePedWeb}) {
        const std::string& n = ds->name();
        bind.onSlot(n, "AfterInsert", ds->afterInsert, &Self::cdsCliePedWebAfterInsert)
            .onSlot(n, "BeforePost", ds->beforePost, &Self::cdsCliePedWebBeforePost)
            .onSlot(n, "AfterPost", ds->afterPost, &Self::cdsCliePedWebAfterPost)
            .onSlot(n, "AfterDelete", ds->afterDelete, &Self::cdsCliePedWebAfterDelete)
            .onSlot(n + "NRINSJURCLIE", "OnGetText", ds->fieldByName("NRINSJURCLIE").onGetText,
                    &Self::cdsCliePedWebNRINSJURCLIEGetText)
            .onSlot(n + "IDATUALIZADO", "OnGetText", ds->fieldByName("IDATUALIZADO").onGetText,
                    &Self::cdsCliePedWebIDATUALIZADOGetText)
            .onSlot(n + "IDATUALIZADO", "OnSetText", ds->fieldByName("IDATUALIZADO").onSetText,
                    &Self::cdsCliePedWebIDATUALIZADOSetText);
    }
    bind.onSlot("cdsCliePedWeb", "AfterEdit", cdsCliePedWeb.afterEdit,
                &Self::cdsCliePedWebAfterEdit)
        .onSlot("cdsCliePedWebNRINSJURCLIE", "OnChange",
                cdsCliePedWeb.fieldByName("NRINSJURCLIE").onChange,
                &Self::cdsCliePedWebNRINSJURCLIEChange)
        .onSlot("cdsClienteNRINSJURCLIE", "OnGetText",
                cdsCliente.fieldByName("NRINSJURCLIE").onGetText,
                &Self::cdsClienteNRINSJURCLIEGetText)
        .onSlot("dtsCliePedWeb", "OnStateChange", dtsCliePedWeb.onStateChange,
                &Self::dtsCliePedWebStateChange)
        .on("dbgCliente", "OnColEnter", &Grid::onColEnter, &Self::dbgClienteColEnter)
        .on("dbgCliente", "OnColExit", &Grid::onColExit, &Self::dbgClienteColExit)
        .on("dbgCliente", "OnEditButtonClick", &Grid::onEditButtonClick,
            &Self::dbgClienteEditButtonClick);

    // The product list; its validation copy shares the write and the
    // updated-flag handlers.
    for (auto* ds : {&cdsProdPedWeb, &cdsVdProdPedWeb}) {
        const std::string& n = ds->name();
        bind.onSlot(n, "AfterPost", ds->afterPost, &Self::cdsProdPedWebAfterPost)
            .onSlot(n, "AfterDelete", ds->afterDelete, &Self::cdsProdPedWebAfterDelete)
            .onSlot(n + "IDATUALIZADO", "OnGetText", ds->fieldByName("IDATUALIZADO").onGetText,
                    &Self::cdsProdPedWebIDATUALIZADOGetText)
            .onSlot(n + "IDATUALIZADO", "OnSetText", ds->fieldByName("IDATUALIZADO").onSetText,
                    &Self::cdsProdPedWebIDATUALIZADOSetText);
    }
    bind.onSlot("cdsProdPedWeb", "AfterInsert", cdsProdPedWeb.afterInsert,
                &Self::cdsProdPedWebAfterInsert)
        .onSlot("cdsProdPedWeb", "BeforePost", cdsProdPedWeb.beforePost,
                &Self::cdsProdPedWebBeforePost)
        .onSlot("cdsProdPedWebCDARVPROD", "OnChange",
                cdsProdPedWeb.fieldByName("CDARVPROD").onChange,
                &Self::cdsProdPedWebCDARVPRODChange)
        .on("dbgProduto", "OnColExit", &Grid::onColExit, &Self::dbgProdutoColExit)
        .on("dbgProduto", "OnEditButtonClick", &Grid::onEditButtonClick,
            &Self::dbgProdutoEditButtonClick);

    // The product's photos.
    bind.onSlot("cdsFotoPedWeb", "AfterInsert", cdsFotoPedWeb.afterInsert,
                &Self::cdsFotoPedWebAfterInsert)
        .onSlot("cdsFotoPedWeb", "BeforePost", cdsFotoPedWeb.beforePost,
                &Self::cdsFotoPedWebBeforePost)
        .onSlot("cdsFotoPedWeb", "AfterPost", cdsFotoPedWeb.afterPost,
                &Self::cdsFotoPedWebAfterPost)
        .onSlot("cdsFotoPedWeb", "AfterDelete", cdsFotoPedWeb.afterDelete,
                &Self::cdsFotoPedWebAfterDelete)
        .onSlot("cdsFotoPedWebIDFOTOPRINC", "OnGetText",
                cdsFotoPedWeb.fieldByName("IDFOTOPRINC").onGetText,
                &Self::cdsFotoPedWebIDFOTOPRINCGetText)
        .onSlot("cdsFotoPedWebIDFOTOPRINC", "OnSetText",
                cdsFotoPedWeb.fieldByName("IDFOTOPRINC").onSetText,
                &Self::cdsFotoPedWebIDFOTOPRINCSetText)
        .on("dbgFoto", "OnColExit", &Grid::onColExit, &Self::dbgFotoColExit)
        .on("dbgFoto", "OnKeyPress", &ui::Control::onKeyPress, &Self::dbgFotoKeyPress);

    // The payment-mode list; its validation copy shares the write handlers.
    for (auto* ds : {&cdsModPedWeb, &cdsVdModPedWeb}) {
        const std::string& n = ds->name();
        bind.onSlot(n, "AfterPost", ds->afterPost, &Self::cdsModPedWebAfterPost)
            .onSlot(n, "AfterDelete", ds->afterDelete, &Self::cdsModPedWebAfterDelete);
    }
    bind.onSlot("cdsModPedWeb", "AfterInsert", cdsModPedWeb.afterInsert,
                &Self::cdsModPedWebAfterInsert)
        .onSlot("cdsModPedWeb", "BeforePost", cdsModPedWeb.beforePost,
                &Self::cdsModPedWebBeforePost)
        .onSlot("cdsModPedWeb", "AfterScroll", cdsModPedWeb.afterScroll,
                &Self::cdsModPedWebAfterScroll);
    for (auto [field, handler] : {std::pair{"CDMODPGTO", &Self::cdsModPedWebCDMODPGTOChange},
                                  {"CDTIPORECE", &Self::cdsModPedWebCDTIPORECEChange},
                                  {"CDFORMPGTO", &Self::cdsModPedWebCDFORMPGTOChange}})
        bind.onSlot(std::string("cdsModPedWeb") + field, "OnChange",
                    cdsModPedWeb.fieldByName(field).onChange, handler);
    bind.on("dbgMod", "OnColEnter", &Grid::onColEnter, &Self::dbgModColEnter)
        .on("dbgMod", "OnColExit", &Grid::onColExit, &Self::dbgModColExit)
        .on("dbgMod", "OnEditButtonClick", &Grid::onEditButtonClick, &Self::dbgModEditButtonClick)
        .on("dbgMod", "OnKeyPress", &ui::Control::onKeyPress, &Self::dbgModKeyPress);

    // The base screen's grid keys on the detail grids.
    for (const char* grid :
         {"dbgCliente", "dbgClieAux", "dbgProduto", "dbgProdAux", "dbgPed", "dbgItem"}) {
        bind.on(grid, "OnKeyDown", &ui::Control::onKeyDown, &Self::dbgPadraoKeyDown)
            .on(grid, "OnKeyPress", &ui::Control::onKeyPress, &Self::dbgPadraoKeyPress);
    }
    bind.on("dbgMod", "OnKeyDown", &ui::Control::onKeyDown, &Self::dbgPadraoKeyDown);

    // State handling of the other lists.
    bind.onSlot("dtsProdPedWeb", "OnStateChange", dtsProdPedWeb.onStateChange,
                &Self::dtsProdPedWebStateChange)
        .onSlot("dtsFotoPedWeb", "OnStateChange", dtsFotoPedWeb.onStateChange,
                &Self::dtsFotoPedWebStateChange)
        .onSlot("dtsModPedWeb", "OnStateChange", dtsModPedWeb.onStateChange,
                &Self::dtsModPedWebStateChange)
        .onSlot("dtsVdModPedWeb", "OnStateChange", dtsVdModPedWeb.onStateChange,
                &Self::dtsModPedWebStateChange)
        .onSlot("dtsPedPedWeb", "OnStateChange", dtsPedPedWeb.onStateChange,
                &Self::dtsPedPedWebStateChange)
        .onSlot("dtsItemPedWeb", "OnStateChange", dtsItemPedWeb.onStateChange,
                &Self::dtsItemPedWebStateChange)
        .onSlot("cdsPedPedWebNRINSJURCLIE", "OnGetText",
                cdsPedPedWeb.fieldByName("NRINSJURCLIE").onGetText,
                &Self::cdsPedPedWebNRINSJURCLIEGetText);

    boundEvents_ = bind.bound();
}

}  // namespace pedweb::screens
