// The one binding table of PED14000's events.
#include "../Cli_ped14000.h"
#include "host/EventBinding.h"

namespace pedweb::screens {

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

    bind.on(netWebService, &Connection::BeforeConnect,
                 &Self::netWebServiceBeforeConnect)
        .on(pgcPadrao, &Pages::onChange, &Self::pgcPadraoChange)
        .on(pgcDados, &Pages::onChange, &Self::pgcDadosChange)
        .on(pgcProdutos, &Pages::onChange, &Self::pgcProdutosChange)
        .on(pgcPedidos, &Pages::onChange, &Self::pgcPedidosChange)
        .on(mnuMeta, &Item::onClick, &Self::mnuMetaClick)
        .on(mnuProdutos, &Item::onClick, &Self::mnuProdutosClick)
        .on(sbtImprimir, &Button::onClick, &Self::sbtImprimirClick)
        .on(sbtCadAuto, &Button::onClick, &Self::sbtCadAutoClick)
        .on(mnuCadAuto, &Item::onClick, &Self::sbtCadAutoClick)
        .on(dtsPadrao, &Source::onStateChange, &Self::dtsPadraoStateChange);

    // The parameter record; its post and delete handlers serve the
    // validation copy too.
    bind.on(cdsPedidoWeb, &DataSet::afterOpen, &Self::cdsPedidoWebAfterOpen)
        .on(cdsPedidoWeb, &DataSet::afterInsert, &Self::cdsPedidoWebAfterInsert)
        .on(cdsPedidoWeb, &DataSet::beforePost, &Self::cdsPedidoWebBeforePost)
        .on(cdsPedidoWeb, &DataSet::afterPost, &Self::cdsPedidoWebAfterPost)
        .on(cdsPedidoWeb, &DataSet::afterCancel, &Self::cdsPedidoWebAfterCancel)
        .on(cdsPedidoWeb, &DataSet::afterDelete, &Self::cdsPedidoWebAfterDelete)
        .on(cdsPedidoWeb, &DataSet::afterScroll, &Self::cdsPedidoWebAfterScroll)
        .on(cdsVdPedWeb, &DataSet::afterPost, &Self::cdsPedidoWebAfterPost)
        .on(cdsVdPedWeb, &DataSet::afterDelete, &Self::cdsPedidoWebAfterDelete)
        .on(cdsPedidoWebIDTIPOPEDIDOWEB, &Field::onSetText,
                 &Self::cdsPedidoWebIDTIPOPEDIDOWEBSetText)
        .on(rdgTpPedidoWeb, &ui::RadioGroup::onClick, &Self::rdgTpPedidoWebClick)
        .on(dbeNRSEQWEBSERVICE, &ui::Control::onExit, &Self::dbeNRSEQWEBSERVICEExit);
    for (Grid* grid : {&dbgPadrao, &dbgClieAux, &dbgProdAux, &dbgPed, &dbgItem})
        bind.on(*grid, &Grid::onColExit, &Self::dbgPadraoColExit);

    // Lookups of the default codes.
    bind.on(btnFili, &Lookup::onBeforePesq, &Self::btnFiliBeforePesq)
        .on(btnFili, &Lookup::onAfterPesq, &Self::btnFiliAfterPesq)
        .on(btnVend, &Lookup::onBeforePesq, &Self::btnVendBeforePesq)
        .on(btnVend, &Lookup::onAfterPesq, &Self::btnVendAfterPesq)
        .on(btnTipoOper, &Lookup::onBeforePesq, &Self::btnTipoOperBeforePesq)
        .on(btnTipoOper, &Lookup::onAfterPesq, &Self::btnTipoOperAfterPesq)
        .on(btnPrcBase, &Lookup::onBeforePesq, &Self::btnPrcBaseBeforePesq)
        .on(btnPrcBase, &Lookup::onAfterPesq, &Self::btnPrcBaseAfterPesq)
        .on(btnModPgto, &Lookup::onBeforePesq, &Self::btnModPgtoBeforePesq)
        .on(btnModPgto, &Lookup::onAfterPesq, &Self::btnModPgtoAfterPesq)
        .on(btnOperador, &Lookup::onBeforePesq, &Self::btnOperadorBeforePesq)
        .on(btnOperador, &Lookup::onAfterPesq, &Self::btnOperadorAfterPesq)
        .on(dbeCDFILIAL, &ui::Edit::onChange, &Self::dbeCDFILIALChange)
        .on(dbeCDFILIAL, &ui::Control::onExit, &Self::dbeCDFILIALExit)
        .on(dbeCDVENDEDOR, &ui::Edit::onChange, &Self::dbeCDVENDEDORChange)
        .on(dbeCDVENDEDOR, &ui::Control::onExit, &Self::dbeCDVENDEDORExit)
        .on(dbeCDTIPOOPERWEB, &ui::Edit::onChange, &Self::dbeCDTIPOOPERWEBChange)
        .on(dbeCDTIPOOPERWEB, &ui::Control::onExit, &Self::dbeCDTIPOOPERWEBExit)
        .on(dbeCDPRECOBASE, &ui::Edit::onChange, &Self::dbeCDPRECOBASEChange)
        .on(dbeCDPRECOBASE, &ui::Control::onExit, &Self::dbeCDPRECOBASEExit)
        .on(dbeCDMODPGTO, &ui::Edit::onChange, &Self::dbeCDMODPGTOChange)
        .on(dbeCDMODPGTO, &ui::Control::onExit, &Self::dbeCDMODPGTOExit)
        .on(dbeCDOPERADOR, &ui::Edit::onChange, &Self::dbeCDOPERADORChange)
        .on(dbeCDOPERADOR, &ui::Control::onExit, &Self::dbeCDOPERADORExit);

    // The client list; its validation copy shares the list's handlers.
    struct ClientList {
        DataSet* list;
        Field *number, *updated;
    };
    for (auto [ds, number, updated] :
         {ClientList{&cdsCliePedWeb, &cdsCliePedWebNRINSJURCLIE, &cdsCliePedWebIDATUALIZADO},
          ClientList{&cdsVdCliePedWeb, &cdsVdCliePedWebNRINSJURCLIE, &cdsVdCliePedWebIDATUALIZADO}}) {
        bind.on(*ds, &DataSet::afterInsert, &Self::cdsCliePedWebAfterInsert)
            .on(*ds, &DataSet::beforePost, &Self::cdsCliePedWebBeforePost)
            .on(*ds, &DataSet::afterPost, &Self::cdsCliePedWebAfterPost)
            .on(*ds, &DataSet::afterDelete, &Self::cdsCliePedWebAfterDelete)
            .on(*number, &Field::onGetText, &Self::cdsCliePedWebNRINSJURCLIEGetText)
            .on(*updated, &Field::onGetText, &Self::cdsCliePedWebIDATUALIZADOGetText)
            .on(*updated, &Field::onSetText, &Self::cdsCliePedWebIDATUALIZADOSetText);
    }
    bind.on(cdsCliePedWeb, &DataSet::afterEdit, &Self::cdsCliePedWebAfterEdit)
        .on(cdsCliePedWebNRINSJURCLIE, &Field::onChange,
                 &Self::cdsCliePedWebNRINSJURCLIEChange)
        .on(cdsClienteNRINSJURCLIE, &Field::onGetText,
                 &Self::cdsClienteNRINSJURCLIEGetText)
        .on(dtsCliePedWeb, &Source::onStateChange,
                 &Self::dtsCliePedWebStateChange)
        .on(dbgCliente, &Grid::onColEnter, &Self::dbgClienteColEnter)
        .on(dbgCliente, &Grid::onColExit, &Self::dbgClienteColExit)
        .on(dbgCliente, &Grid::onEditButtonClick,
            &Self::dbgClienteEditButtonClick);

    // The product list; its validation copy shares the write and the
    // updated-flag handlers.
    for (auto [ds, updated] : {std::pair{&cdsProdPedWeb, &cdsProdPedWebIDATUALIZADO},
                               std::pair{&cdsVdProdPedWeb, &cdsVdProdPedWebIDATUALIZADO}}) {
        bind.on(*ds, &DataSet::afterPost, &Self::cdsProdPedWebAfterPost)
            .on(*ds, &DataSet::afterDelete, &Self::cdsProdPedWebAfterDelete)
            .on(*updated, &Field::onGetText, &Self::cdsProdPedWebIDATUALIZADOGetText)
            .on(*updated, &Field::onSetText, &Self::cdsProdPedWebIDATUALIZADOSetText);
    }
    bind.on(cdsProdPedWeb, &DataSet::afterInsert,
                 &Self::cdsProdPedWebAfterInsert)
        .on(cdsProdPedWeb, &DataSet::beforePost, &Self::cdsProdPedWebBeforePost)
        .on(cdsProdPedWebCDARVPROD, &Field::onChange,
                 &Self::cdsProdPedWebCDARVPRODChange)
        .on(dbgProduto, &Grid::onColExit, &Self::dbgProdutoColExit)
        .on(dbgProduto, &Grid::onEditButtonClick,
            &Self::dbgProdutoEditButtonClick);

    // The product's photos.
    bind.on(cdsFotoPedWeb, &DataSet::afterInsert,
                 &Self::cdsFotoPedWebAfterInsert)
        .on(cdsFotoPedWeb, &DataSet::beforePost, &Self::cdsFotoPedWebBeforePost)
        .on(cdsFotoPedWeb, &DataSet::afterPost, &Self::cdsFotoPedWebAfterPost)
        .on(cdsFotoPedWeb, &DataSet::afterDelete,
                 &Self::cdsFotoPedWebAfterDelete)
        .on(cdsFotoPedWebIDFOTOPRINC, &Field::onGetText,
                 &Self::cdsFotoPedWebIDFOTOPRINCGetText)
        .on(cdsFotoPedWebIDFOTOPRINC, &Field::onSetText,
                 &Self::cdsFotoPedWebIDFOTOPRINCSetText)
        .on(dbgFoto, &Grid::onColExit, &Self::dbgFotoColExit)
        .on(dbgFoto, &ui::Control::onKeyPress, &Self::dbgFotoKeyPress);

    // The payment-mode list; its validation copy shares the write handlers.
    for (auto* ds : {&cdsModPedWeb, &cdsVdModPedWeb}) {
        bind.on(*ds, &DataSet::afterPost, &Self::cdsModPedWebAfterPost)
            .on(*ds, &DataSet::afterDelete, &Self::cdsModPedWebAfterDelete);
    }
    bind.on(cdsModPedWeb, &DataSet::afterInsert, &Self::cdsModPedWebAfterInsert)
        .on(cdsModPedWeb, &DataSet::beforePost, &Self::cdsModPedWebBeforePost)
        .on(cdsModPedWeb, &DataSet::afterScroll,
                 &Self::cdsModPedWebAfterScroll);
    bind.on(cdsModPedWebCDMODPGTO, &Field::onChange, &Self::cdsModPedWebCDMODPGTOChange)
        .on(cdsModPedWebCDTIPORECE, &Field::onChange, &Self::cdsModPedWebCDTIPORECEChange)
        .on(cdsModPedWebCDFORMPGTO, &Field::onChange, &Self::cdsModPedWebCDFORMPGTOChange);
    bind.on(dbgMod, &Grid::onColEnter, &Self::dbgModColEnter)
        .on(dbgMod, &Grid::onColExit, &Self::dbgModColExit)
        .on(dbgMod, &Grid::onEditButtonClick, &Self::dbgModEditButtonClick)
        .on(dbgMod, &ui::Control::onKeyPress, &Self::dbgModKeyPress);

    // The base screen's grid keys on the detail grids.
    for (Grid* grid : {&dbgCliente, &dbgClieAux, &dbgProduto, &dbgProdAux, &dbgPed, &dbgItem}) {
        bind.on(*grid, &ui::Control::onKeyDown, &Self::dbgPadraoKeyDown)
            .on(*grid, &ui::Control::onKeyPress, &Self::dbgPadraoKeyPress);
    }
    bind.on(dbgMod, &ui::Control::onKeyDown, &Self::dbgPadraoKeyDown);

    // State handling of the other lists.
    bind.on(dtsProdPedWeb, &Source::onStateChange,
                 &Self::dtsProdPedWebStateChange)
        .on(dtsFotoPedWeb, &Source::onStateChange,
                 &Self::dtsFotoPedWebStateChange)
        .on(dtsModPedWeb, &Source::onStateChange,
                 &Self::dtsModPedWebStateChange)
        .on(dtsVdModPedWeb, &Source::onStateChange,
                 &Self::dtsModPedWebStateChange)
        .on(dtsPedPedWeb, &Source::onStateChange,
                 &Self::dtsPedPedWebStateChange)
        .on(dtsItemPedWeb, &Source::onStateChange,
                 &Self::dtsItemPedWebStateChange)
        .on(cdsPedPedWebNRINSJURCLIE, &Field::onGetText,
                 &Self::cdsPedPedWebNRINSJURCLIEGetText);

    boundEvents_ = bind.bound();
}

}  // namespace pedweb::screens
