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
    using DataSet = data::ClientDataSet;
    using Field = data::Field;
    using Source = data::DataSource;
    using Connection = host::TServerConnection;
    host::EventBinder<Self> bind(*this);

    bind.onEvent(netWebService, "BeforeConnect", &Connection::BeforeConnect,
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
        .onEvent(dtsPadrao, "OnStateChange", &Source::onStateChange, &Self::dtsPadraoStateChange);

    // The parameter record; its post and delete handlers serve the
    // validation copy too.
    bind.onEvent(cdsPedidoWeb, "AfterOpen", &DataSet::afterOpen, &Self::cdsPedidoWebAfterOpen)
        .onEvent(cdsPedidoWeb, "AfterInsert", &DataSet::afterInsert, &Self::cdsPedidoWebAfterInsert)
        .onEvent(cdsPedidoWeb, "BeforePost", &DataSet::beforePost, &Self::cdsPedidoWebBeforePost)
        .onEvent(cdsPedidoWeb, "AfterPost", &DataSet::afterPost, &Self::cdsPedidoWebAfterPost)
        .onEvent(cdsPedidoWeb, "AfterCancel", &DataSet::afterCancel, &Self::cdsPedidoWebAfterCancel)
        .onEvent(cdsPedidoWeb, "AfterDelete", &DataSet::afterDelete, &Self::cdsPedidoWebAfterDelete)
        .onEvent(cdsPedidoWeb, "AfterScroll", &DataSet::afterScroll, &Self::cdsPedidoWebAfterScroll)
        .onEvent(cdsVdPedWeb, "AfterPost", &DataSet::afterPost, &Self::cdsPedidoWebAfterPost)
        .onEvent(cdsVdPedWeb, "AfterDelete", &DataSet::afterDelete, &Self::cdsPedidoWebAfterDelete)
        .onField(cdsPedidoWeb, "IDTIPOPEDIDOWEB", "OnSetText", &Field::onSetText,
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
        bind.onEvent(*ds, "AfterInsert", &DataSet::afterInsert, &Self::cdsCliePedWebAfterInsert)
            .onEvent(*ds, "BeforePost", &DataSet::beforePost, &Self::cdsCliePedWebBeforePost)
            .onEvent(*ds, "AfterPost", &DataSet::afterPost, &Self::cdsCliePedWebAfterPost)
            .onEvent(*ds, "AfterDelete", &DataSet::afterDelete, &Self::cdsCliePedWebAfterDelete)
            .onField(*ds, "NRINSJURCLIE", "OnGetText", &Field::onGetText,
                     &Self::cdsCliePedWebNRINSJURCLIEGetText)
            .onField(*ds, "IDATUALIZADO", "OnGetText", &Field::onGetText,
                     &Self::cdsCliePedWebIDATUALIZADOGetText)
            .onField(*ds, "IDATUALIZADO", "OnSetText", &Field::onSetText,
                     &Self::cdsCliePedWebIDATUALIZADOSetText);
    }
    bind.onEvent(cdsCliePedWeb, "AfterEdit", &DataSet::afterEdit, &Self::cdsCliePedWebAfterEdit)
        .onField(cdsCliePedWeb, "NRINSJURCLIE", "OnChange", &Field::onChange,
                 &Self::cdsCliePedWebNRINSJURCLIEChange)
        .onField(cdsCliente, "NRINSJURCLIE", "OnGetText", &Field::onGetText,
                 &Self::cdsClienteNRINSJURCLIEGetText)
        .onEvent(dtsCliePedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsCliePedWebStateChange)
        .on("dbgCliente", "OnColEnter", &Grid::onColEnter, &Self::dbgClienteColEnter)
        .on("dbgCliente", "OnColExit", &Grid::onColExit, &Self::dbgClienteColExit)
        .on("dbgCliente", "OnEditButtonClick", &Grid::onEditButtonClick,
            &Self::dbgClienteEditButtonClick);

    // The product list; its validation copy shares the write and the
    // updated-flag handlers.
    for (auto* ds : {&cdsProdPedWeb, &cdsVdProdPedWeb}) {
        bind.onEvent(*ds, "AfterPost", &DataSet::afterPost, &Self::cdsProdPedWebAfterPost)
            .onEvent(*ds, "AfterDelete", &DataSet::afterDelete, &Self::cdsProdPedWebAfterDelete)
            .onField(*ds, "IDATUALIZADO", "OnGetText", &Field::onGetText,
                     &Self::cdsProdPedWebIDATUALIZADOGetText)
            .onField(*ds, "IDATUALIZADO", "OnSetText", &Field::onSetText,
                     &Self::cdsProdPedWebIDATUALIZADOSetText);
    }
    bind.onEvent(cdsProdPedWeb, "AfterInsert", &DataSet::afterInsert,
                 &Self::cdsProdPedWebAfterInsert)
        .onEvent(cdsProdPedWeb, "BeforePost", &DataSet::beforePost, &Self::cdsProdPedWebBeforePost)
        .onField(cdsProdPedWeb, "CDARVPROD", "OnChange", &Field::onChange,
                 &Self::cdsProdPedWebCDARVPRODChange)
        .on("dbgProduto", "OnColExit", &Grid::onColExit, &Self::dbgProdutoColExit)
        .on("dbgProduto", "OnEditButtonClick", &Grid::onEditButtonClick,
            &Self::dbgProdutoEditButtonClick);

    // The product's photos.
    bind.onEvent(cdsFotoPedWeb, "AfterInsert", &DataSet::afterInsert,
                 &Self::cdsFotoPedWebAfterInsert)
        .onEvent(cdsFotoPedWeb, "BeforePost", &DataSet::beforePost, &Self::cdsFotoPedWebBeforePost)
        .onEvent(cdsFotoPedWeb, "AfterPost", &DataSet::afterPost, &Self::cdsFotoPedWebAfterPost)
        .onEvent(cdsFotoPedWeb, "AfterDelete", &DataSet::afterDelete,
                 &Self::cdsFotoPedWebAfterDelete)
        .onField(cdsFotoPedWeb, "IDFOTOPRINC", "OnGetText", &Field::onGetText,
                 &Self::cdsFotoPedWebIDFOTOPRINCGetText)
        .onField(cdsFotoPedWeb, "IDFOTOPRINC", "OnSetText", &Field::onSetText,
                 &Self::cdsFotoPedWebIDFOTOPRINCSetText)
        .on("dbgFoto", "OnColExit", &Grid::onColExit, &Self::dbgFotoColExit)
        .on("dbgFoto", "OnKeyPress", &ui::Control::onKeyPress, &Self::dbgFotoKeyPress);

    // The payment-mode list; its validation copy shares the write handlers.
    for (auto* ds : {&cdsModPedWeb, &cdsVdModPedWeb}) {
        bind.onEvent(*ds, "AfterPost", &DataSet::afterPost, &Self::cdsModPedWebAfterPost)
            .onEvent(*ds, "AfterDelete", &DataSet::afterDelete, &Self::cdsModPedWebAfterDelete);
    }
    bind.onEvent(cdsModPedWeb, "AfterInsert", &DataSet::afterInsert, &Self::cdsModPedWebAfterInsert)
        .onEvent(cdsModPedWeb, "BeforePost", &DataSet::beforePost, &Self::cdsModPedWebBeforePost)
        .onEvent(cdsModPedWeb, "AfterScroll", &DataSet::afterScroll,
                 &Self::cdsModPedWebAfterScroll);
    for (auto [field, handler] : {std::pair{"CDMODPGTO", &Self::cdsModPedWebCDMODPGTOChange},
                                  {"CDTIPORECE", &Self::cdsModPedWebCDTIPORECEChange},
                                  {"CDFORMPGTO", &Self::cdsModPedWebCDFORMPGTOChange}})
        bind.onField(cdsModPedWeb, field, "OnChange", &Field::onChange, handler);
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
    bind.onEvent(dtsProdPedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsProdPedWebStateChange)
        .onEvent(dtsFotoPedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsFotoPedWebStateChange)
        .onEvent(dtsModPedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsModPedWebStateChange)
        .onEvent(dtsVdModPedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsModPedWebStateChange)
        .onEvent(dtsPedPedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsPedPedWebStateChange)
        .onEvent(dtsItemPedWeb, "OnStateChange", &Source::onStateChange,
                 &Self::dtsItemPedWebStateChange)
        .onField(cdsPedPedWeb, "NRINSJURCLIE", "OnGetText", &Field::onGetText,
                 &Self::cdsPedPedWebNRINSJURCLIEGetText);

    boundEvents_ = bind.bound();
}

}  // namespace pedweb::screens
