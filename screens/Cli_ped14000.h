#pragma once
// Unit Cli_ped14000: the web-service parameter screen PED14000 and the
// module-wide state that outlives it.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "host/BaseScreens.h"
#include "host/MultiDialectQuery.h"
#include "host/ServerConnection.h"
#include "protocol/Replies.h"
#include "ui/Choices.h"
#include "ui/Edits.h"
#include "ui/PageMenuItem.h"

namespace pedweb::screens {

namespace replies = protocol::replies;

class TfrmPedWebService : public host::TBaseGridScreen {
  public:
    TfrmPedWebService();
    ~TfrmPedWebService() override;

    // What the binding table bound, as "component.Event".
    const std::set<std::string>& boundEvents() const { return boundEvents_; }

    // Lifecycle.
    void FormCreate(ui::Control& sender) override;
    void FormActivate(ui::Control& sender) override;
    void FormClose(ui::Form& sender, ui::CloseAction& action) override;
    void FormDestroy(ui::Control& sender) override;
    void netWebServiceBeforeConnect(host::TServerConnection& sender);
    // Opening the screen that is already the active one activates nothing:
    // if its records could not be read yet, this runs the activation again.
    void broughtForward();

    // Pages.
    void pgcPadraoChange(ui::Control& sender);
    void pgcDadosChange(ui::Control& sender);
    void pgcProdutosChange(ui::Control& sender);
    void pgcPedidosChange(ui::Control& sender);
    void mnuMetaClick(ui::Control& sender);
    void mnuProdutosClick(ui::Control& sender);

    // Toolbar commands on the current list.
    void sbtIncluirClick(ui::Control& sender) override;
    void sbtAlterarClick(ui::Control& sender) override;
    void sbtExcluirClick(ui::Control& sender) override;
    void sbtProcurarClick(ui::Control& sender) override;
    void sbtVerificarClick(ui::Control& sender) override;  // the refresh command
    std::string screenHelp() const override;                 // what each page is for
    void sbtConfirmarClick(ui::Control& sender) override;
    void sbtCancelarClick(ui::Control& sender) override;
    void sbtImprimirClick(ui::Control& sender);
    // The automatic registration command (button and menu entry): opens
    // PED14001 modally, then re-reads the current page.
    void sbtCadAutoClick(ui::Control& sender);

    // Enabling of the toolbar, its menu entries, navigator and footer for one list.
    void ControlButtons(data::DataSource& source);
    void dtsPadraoStateChange(data::DataSource& sender);
    void HabilitaCampos();

    // The parameter record.
    void Vd_WebService(bool required);
    void cdsPedidoWebBeforePost(data::ClientDataSet& ds);
    void cdsPedidoWebAfterPost(data::ClientDataSet& ds);
    void cdsPedidoWebAfterDelete(data::ClientDataSet& ds);
    void cdsPedidoWebAfterCancel(data::ClientDataSet& ds);
    void cdsPedidoWebAfterInsert(data::ClientDataSet& ds);
    void cdsPedidoWebAfterScroll(data::ClientDataSet& ds);
    void cdsPedidoWebAfterOpen(data::ClientDataSet& ds);
    void cdsPedidoWebIDTIPOPEDIDOWEBSetText(data::Field& field, const std::string& text);
    void rdgTpPedidoWebClick(ui::Control& sender);
    void dbeNRSEQWEBSERVICEExit(ui::Control& sender);
    void dbgPadraoColExit(ui::Control& sender);

    // Lookups of the record's default codes.
    void Vd_Fili();
    void Vd_Vend();
    void Vd_TpOp();
    void Vd_TbPr(bool askProducts);
    void Vd_MoPg();
    void Vd_Oper();
    void btnFiliBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnVendBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnTipoOperBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnPrcBaseBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnModPgtoBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnOperadorBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnFiliAfterPesq(ui::LookupButton& sender);
    void btnVendAfterPesq(ui::LookupButton& sender);
    void btnTipoOperAfterPesq(ui::LookupButton& sender);
    void btnPrcBaseAfterPesq(ui::LookupButton& sender);
    void btnModPgtoAfterPesq(ui::LookupButton& sender);
    void btnOperadorAfterPesq(ui::LookupButton& sender);
    void dbeCDFILIALChange(ui::Control& sender);
    void dbeCDVENDEDORChange(ui::Control& sender);
    void dbeCDTIPOOPERWEBChange(ui::Control& sender);
    void dbeCDPRECOBASEChange(ui::Control& sender);
    void dbeCDMODPGTOChange(ui::Control& sender);
    void dbeCDOPERADORChange(ui::Control& sender);
    void dbeCDFILIALExit(ui::Control& sender);
    void dbeCDVENDEDORExit(ui::Control& sender);
    void dbeCDTIPOOPERWEBExit(ui::Control& sender);
    void dbeCDPRECOBASEExit(ui::Control& sender);
    void dbeCDMODPGTOExit(ui::Control& sender);
    void dbeCDOPERADORExit(ui::Control& sender);

    // The client list.
    void Vd_Cliente(bool required);
    void cdsCliePedWebBeforePost(data::ClientDataSet& ds);
    void cdsCliePedWebAfterInsert(data::ClientDataSet& ds);
    void cdsCliePedWebAfterEdit(data::ClientDataSet& ds);
    void cdsCliePedWebAfterPost(data::ClientDataSet& ds);
    void cdsCliePedWebAfterDelete(data::ClientDataSet& ds);
    void cdsCliePedWebNRINSJURCLIEChange(data::Field& field);
    void cdsCliePedWebNRINSJURCLIEGetText(data::Field& field, std::string& text, bool display);
    void cdsClienteNRINSJURCLIEGetText(data::Field& field, std::string& text, bool display);
    void cdsCliePedWebIDATUALIZADOGetText(data::Field& field, std::string& text, bool display);
    void cdsCliePedWebIDATUALIZADOSetText(data::Field& field, const std::string& text);
    void dtsCliePedWebStateChange(data::DataSource& sender);
    void dbgClienteColEnter(ui::Control& sender);
    void dbgClienteColExit(ui::Control& sender);
    void dbgClienteEditButtonClick(ui::Control& sender);

    // The product list.
    void Vd_CdProd(bool required);
    void cdsProdPedWebBeforePost(data::ClientDataSet& ds);
    void cdsProdPedWebAfterInsert(data::ClientDataSet& ds);
    void cdsProdPedWebAfterPost(data::ClientDataSet& ds);
    void cdsProdPedWebAfterDelete(data::ClientDataSet& ds);
    void cdsProdPedWebCDARVPRODChange(data::Field& field);
    void cdsProdPedWebIDATUALIZADOGetText(data::Field& field, std::string& text, bool display);
    void cdsProdPedWebIDATUALIZADOSetText(data::Field& field, const std::string& text);
    void dtsProdPedWebStateChange(data::DataSource& sender);
    void dbgProdutoColExit(ui::Control& sender);
    void dbgProdutoEditButtonClick(ui::Control& sender);

    // The product's photos.
    void cdsFotoPedWebBeforePost(data::ClientDataSet& ds);
    void cdsFotoPedWebAfterInsert(data::ClientDataSet& ds);
    void cdsFotoPedWebAfterPost(data::ClientDataSet& ds);
    void cdsFotoPedWebAfterDelete(data::ClientDataSet& ds);
    void cdsFotoPedWebIDFOTOPRINCGetText(data::Field& field, std::string& text, bool display);
    void cdsFotoPedWebIDFOTOPRINCSetText(data::Field& field, const std::string& text);
    void dbgFotoKeyPress(ui::Control& sender, char32_t& key);
    void dbgFotoColExit(ui::Control& sender);
    void dtsFotoPedWebStateChange(data::DataSource& sender);

    // The payment-mode list.
    void Vd_ModPgto(bool required);
    void Vd_TipoRece();
    void Vd_FormPgto();
    void cdsModPedWebAfterInsert(data::ClientDataSet& ds);
    void cdsModPedWebBeforePost(data::ClientDataSet& ds);
    void cdsModPedWebAfterPost(data::ClientDataSet& ds);
    void cdsModPedWebAfterDelete(data::ClientDataSet& ds);
    void cdsModPedWebAfterScroll(data::ClientDataSet& ds);
    void cdsModPedWebCDMODPGTOChange(data::Field& field);
    void cdsModPedWebCDTIPORECEChange(data::Field& field);
    void cdsModPedWebCDFORMPGTOChange(data::Field& field);
    void dtsModPedWebStateChange(data::DataSource& sender);
    void dbgModColEnter(ui::Control& sender);
    void dbgModColExit(ui::Control& sender);
    void dbgModEditButtonClick(ui::Control& sender);
    void dbgModKeyPress(ui::Control& sender, char32_t& key);

    // State handling of the other lists.
    void dtsPedPedWebStateChange(data::DataSource& sender);
    void dtsItemPedWebStateChange(data::DataSource& sender);
    void cdsPedPedWebNRINSJURCLIEGetText(data::Field& field, std::string& text, bool display);

    // The connection to the application server, open from creation to
    // destruction; the automatic registration borrows it.
    host::TServerConnection netWebService{"netWebService"};

    // Data sets, each with its data source. Those the server fills are made
    // from the layout of the reply they hold; a validation copy takes only
    // the columns its check reads (never the list's footer).
    data::ClientDataSet cdsPedidoWeb{"cdsPedidoWeb", replies::kWebServiceRecords};
    data::ClientDataSet cdsVdPedWeb{"cdsVdPedWeb", replies::kWebServiceRecords,
                                    {.only = {"NRSEQWEBSERVICE"}}};
    data::ClientDataSet cdsPrecoBase{"cdsPrecoBase", replies::kPriceTables};
    data::ClientDataSet cdsCliePedWeb{"cdsCliePedWeb", replies::kWebServiceClients};
    data::ClientDataSet cdsVdCliePedWeb{"cdsVdCliePedWeb", replies::kWebServiceClients,
                                        {.except = {"RODAPE"}}};
    data::ClientDataSet cdsClieAux{"cdsClieAux", replies::kSiteClients};
    data::ClientDataSet cdsCliente{"cdsCliente", replies::kClientChoices};
    data::ClientDataSet cdsProdPedWeb{"cdsProdPedWeb", replies::kWebServiceProducts};
    data::ClientDataSet cdsVdProdPedWeb{"cdsVdProdPedWeb", replies::kWebServiceProducts,
                                        {.except = {"RODAPE"}}};
    data::ClientDataSet cdsProdAux{"cdsProdAux", replies::kSiteProducts};
    data::ClientDataSet cdsProd{"cdsProd", replies::kProductChoices};
    data::ClientDataSet cdsFotoPedWeb{"cdsFotoPedWeb", replies::kProductPhotos};
    data::ClientDataSet cdsSeqFoto{"cdsSeqFoto", replies::kLastPhotoNumber};
    data::ClientDataSet cdsModPedWeb{"cdsModPedWeb", replies::kWebServicePaymentModes};
    data::ClientDataSet cdsVdModPedWeb{"cdsVdModPedWeb", replies::kWebServicePaymentModes,
                                       {.except = {"RODAPE"}}};
    data::ClientDataSet cdsTipoRece{"cdsTipoRece", replies::kReceiptTypes};
    data::ClientDataSet cdsFormPgto{"cdsFormPgto", replies::kPaymentForms};
    data::ClientDataSet cdsPedPedWeb{"cdsPedPedWeb", replies::kReceivedOrders};
    data::ClientDataSet cdsItemPedWeb{"cdsItemPedWeb", replies::kReceivedOrderItems};

    // The fields the code reads, writes or binds, each found once when the
    // screen is made: a name its data set's layout lacks stops the screen
    // from being made, instead of failing when the line that uses it runs.
    data::Field& cdsPedidoWebNRSEQWEBSERVICE{cdsPedidoWeb.fieldByName("NRSEQWEBSERVICE")};
    data::Field& cdsPedidoWebDSWEBSERVICE{cdsPedidoWeb.fieldByName("DSWEBSERVICE")};
    data::Field& cdsPedidoWebCDFILIAL{cdsPedidoWeb.fieldByName("CDFILIAL")};
    data::Field& cdsPedidoWebCDVENDEDOR{cdsPedidoWeb.fieldByName("CDVENDEDOR")};
    data::Field& cdsPedidoWebIDTIPOOPERWEB{cdsPedidoWeb.fieldByName("IDTIPOOPERWEB")};
    data::Field& cdsPedidoWebCDTIPOOPERWEB{cdsPedidoWeb.fieldByName("CDTIPOOPERWEB")};
    data::Field& cdsPedidoWebCDPRECOBASE{cdsPedidoWeb.fieldByName("CDPRECOBASE")};
    data::Field& cdsPedidoWebDSPRECOBASE{cdsPedidoWeb.fieldByName("DSPRECOBASE")};
    data::Field& cdsPedidoWebCDMODPGTO{cdsPedidoWeb.fieldByName("CDMODPGTO")};
    data::Field& cdsPedidoWebCDOPERADOR{cdsPedidoWeb.fieldByName("CDOPERADOR")};
    data::Field& cdsPedidoWebIDUTTABELAAUX{cdsPedidoWeb.fieldByName("IDUTTABELAAUX")};
    data::Field& cdsPedidoWebIDTIPOPEDIDOWEB{cdsPedidoWeb.fieldByName("IDTIPOPEDIDOWEB")};
    data::Field& cdsPrecoBaseCDPRECOBASE{cdsPrecoBase.fieldByName("CDPRECOBASE")};
    data::Field& cdsPrecoBaseDSPRECOBASE{cdsPrecoBase.fieldByName("DSPRECOBASE")};
    data::Field& cdsCliePedWebNRSEQWEBSERVICE{cdsCliePedWeb.fieldByName("NRSEQWEBSERVICE")};
    data::Field& cdsCliePedWebCDCLIENTE{cdsCliePedWeb.fieldByName("CDCLIENTE")};
    data::Field& cdsCliePedWebIDTPIJURCLIE{cdsCliePedWeb.fieldByName("IDTPIJURCLIE")};
    data::Field& cdsCliePedWebNRINSJURCLIE{cdsCliePedWeb.fieldByName("NRINSJURCLIE")};
    data::Field& cdsCliePedWebNMRAZSOCCLIE{cdsCliePedWeb.fieldByName("NMRAZSOCCLIE")};
    data::Field& cdsCliePedWebNMFANTCLIE{cdsCliePedWeb.fieldByName("NMFANTCLIE")};
    data::Field& cdsCliePedWebIDCLIEATIV{cdsCliePedWeb.fieldByName("IDCLIEATIV")};
    data::Field& cdsCliePedWebDSEMAILCLIE{cdsCliePedWeb.fieldByName("DSEMAILCLIE")};
    data::Field& cdsCliePedWebIDATUALIZADO{cdsCliePedWeb.fieldByName("IDATUALIZADO")};
    data::Field& cdsVdCliePedWebIDTPIJURCLIE{cdsVdCliePedWeb.fieldByName("IDTPIJURCLIE")};
    data::Field& cdsVdCliePedWebNRINSJURCLIE{cdsVdCliePedWeb.fieldByName("NRINSJURCLIE")};
    data::Field& cdsVdCliePedWebIDATUALIZADO{cdsVdCliePedWeb.fieldByName("IDATUALIZADO")};
    data::Field& cdsClienteCDCLIENTE{cdsCliente.fieldByName("CDCLIENTE")};
    data::Field& cdsClienteIDTPIJURCLIE{cdsCliente.fieldByName("IDTPIJURCLIE")};
    data::Field& cdsClienteNRINSJURCLIE{cdsCliente.fieldByName("NRINSJURCLIE")};
    data::Field& cdsClienteNMRAZSOCCLIE{cdsCliente.fieldByName("NMRAZSOCCLIE")};
    data::Field& cdsClienteNMFANTCLIE{cdsCliente.fieldByName("NMFANTCLIE")};
    data::Field& cdsClienteIDCLIEATIV{cdsCliente.fieldByName("IDCLIEATIV")};
    data::Field& cdsClienteDSEMAILCLIE{cdsCliente.fieldByName("DSEMAILCLIE")};
    data::Field& cdsProdPedWebNRSEQWEBSERVICE{cdsProdPedWeb.fieldByName("NRSEQWEBSERVICE")};
    data::Field& cdsProdPedWebCDPRODUTO{cdsProdPedWeb.fieldByName("CDPRODUTO")};
    data::Field& cdsProdPedWebCDARVPROD{cdsProdPedWeb.fieldByName("CDARVPROD")};
    data::Field& cdsProdPedWebNMPRODUTO{cdsProdPedWeb.fieldByName("NMPRODUTO")};
    data::Field& cdsProdPedWebSGUNIDADE{cdsProdPedWeb.fieldByName("SGUNIDADE")};
    data::Field& cdsProdPedWebVRITEPREBASE{cdsProdPedWeb.fieldByName("VRITEPREBASE")};
    data::Field& cdsProdPedWebDTINIVALIPB{cdsProdPedWeb.fieldByName("DTINIVALIPB")};
    data::Field& cdsProdPedWebDTFIMVALIPB{cdsProdPedWeb.fieldByName("DTFIMVALIPB")};
    data::Field& cdsProdPedWebVRTOTALPROMO{cdsProdPedWeb.fieldByName("VRTOTALPROMO")};
    data::Field& cdsProdPedWebDTINIPROMO{cdsProdPedWeb.fieldByName("DTINIPROMO")};
    data::Field& cdsProdPedWebDTFINPROMO{cdsProdPedWeb.fieldByName("DTFINPROMO")};
    data::Field& cdsProdPedWebDSRESUMO{cdsProdPedWeb.fieldByName("DSRESUMO")};
    data::Field& cdsProdPedWebIDATUALIZADO{cdsProdPedWeb.fieldByName("IDATUALIZADO")};
    data::Field& cdsVdProdPedWebCDPRODUTO{cdsVdProdPedWeb.fieldByName("CDPRODUTO")};
    data::Field& cdsVdProdPedWebIDATUALIZADO{cdsVdProdPedWeb.fieldByName("IDATUALIZADO")};
    data::Field& cdsProdCDPRODUTO{cdsProd.fieldByName("CDPRODUTO")};
    data::Field& cdsProdCDARVPROD{cdsProd.fieldByName("CDARVPROD")};
    data::Field& cdsProdNMPRODUTO{cdsProd.fieldByName("NMPRODUTO")};
    data::Field& cdsProdSGUNIDADE{cdsProd.fieldByName("SGUNIDADE")};
    data::Field& cdsProdVRITEPREBASE{cdsProd.fieldByName("VRITEPREBASE")};
    data::Field& cdsProdDTINIVALIPB{cdsProd.fieldByName("DTINIVALIPB")};
    data::Field& cdsProdDTFIMVALIPB{cdsProd.fieldByName("DTFIMVALIPB")};
    data::Field& cdsProdVRTOTALPROMO{cdsProd.fieldByName("VRTOTALPROMO")};
    data::Field& cdsProdDTINIPROMO{cdsProd.fieldByName("DTINIPROMO")};
    data::Field& cdsProdDTFINPROMO{cdsProd.fieldByName("DTFINPROMO")};
    data::Field& cdsProdDSOBSNUTR{cdsProd.fieldByName("DSOBSNUTR")};
    data::Field& cdsFotoPedWebNRSEQWEBSERVICE{cdsFotoPedWeb.fieldByName("NRSEQWEBSERVICE")};
    data::Field& cdsFotoPedWebCDPRODUTO{cdsFotoPedWeb.fieldByName("CDPRODUTO")};
    data::Field& cdsFotoPedWebNRSEQPROD{cdsFotoPedWeb.fieldByName("NRSEQPROD")};
    data::Field& cdsFotoPedWebDSLINKFOTO{cdsFotoPedWeb.fieldByName("DSLINKFOTO")};
    data::Field& cdsFotoPedWebIDFOTOPRINC{cdsFotoPedWeb.fieldByName("IDFOTOPRINC")};
    data::Field& cdsSeqFotoNRSEQPROD{cdsSeqFoto.fieldByName("NRSEQPROD")};
    data::Field& cdsModPedWebNRSEQWEBSERVICE{cdsModPedWeb.fieldByName("NRSEQWEBSERVICE")};
    data::Field& cdsModPedWebCDMODPGTO{cdsModPedWeb.fieldByName("CDMODPGTO")};
    data::Field& cdsModPedWebDSMODPGTO{cdsModPedWeb.fieldByName("DSMODPGTO")};
    data::Field& cdsModPedWebCDTIPORECE{cdsModPedWeb.fieldByName("CDTIPORECE")};
    data::Field& cdsModPedWebNMTIPORECE{cdsModPedWeb.fieldByName("NMTIPORECE")};
    data::Field& cdsModPedWebIDTIPORECE{cdsModPedWeb.fieldByName("IDTIPORECE")};
    data::Field& cdsModPedWebVRTAXAADMI{cdsModPedWeb.fieldByName("VRTAXAADMI")};
    data::Field& cdsModPedWebNRDIASADMI{cdsModPedWeb.fieldByName("NRDIASADMI")};
    data::Field& cdsModPedWebCDFORMPGTO{cdsModPedWeb.fieldByName("CDFORMPGTO")};
    data::Field& cdsModPedWebNMFORMPGTO{cdsModPedWeb.fieldByName("NMFORMPGTO")};
    data::Field& cdsTipoReceCDTIPORECE{cdsTipoRece.fieldByName("CDTIPORECE")};
    data::Field& cdsTipoReceNMTIPORECE{cdsTipoRece.fieldByName("NMTIPORECE")};
    data::Field& cdsTipoReceIDTIPORECE{cdsTipoRece.fieldByName("IDTIPORECE")};
    data::Field& cdsTipoReceVRTAXAADMI{cdsTipoRece.fieldByName("VRTAXAADMI")};
    data::Field& cdsTipoReceNRDIASADMI{cdsTipoRece.fieldByName("NRDIASADMI")};
    data::Field& cdsFormPgtoCDFORMPGTO{cdsFormPgto.fieldByName("CDFORMPGTO")};
    data::Field& cdsFormPgtoNMFORMPGTO{cdsFormPgto.fieldByName("NMFORMPGTO")};
    data::Field& cdsPedPedWebNRPEDIDO{cdsPedPedWeb.fieldByName("NRPEDIDO")};
    data::Field& cdsPedPedWebIDTPIJURCLIE{cdsPedPedWeb.fieldByName("IDTPIJURCLIE")};
    data::Field& cdsPedPedWebNRINSJURCLIE{cdsPedPedWeb.fieldByName("NRINSJURCLIE")};
    data::Field& cdsItemPedWebCDARVPROD{cdsItemPedWeb.fieldByName("CDARVPROD")};

    // Queries on the host database.
    host::TMultiDialectQuery qryFili{"qryFili"};
    host::TMultiDialectQuery qryVend{"qryVend"};
    host::TMultiDialectQuery qryPesqTipoOper{"qryPesqTipoOper"};
    host::TMultiDialectQuery qryModPgto{"qryModPgto"};
    host::TMultiDialectQuery qryOper{"qryOper"};
    host::TMultiDialectQuery qryCdCliente{"qryCdCliente"};
    host::TMultiDialectQuery qryValidaProd{"qryValidaProd"};

    data::DataSource dtsFili{"dtsFili", &qryFili.dataSet()};
    data::DataSource dtsVend{"dtsVend", &qryVend.dataSet()};
    data::DataSource dtsTipoOper{"dtsTipoOper", &qryPesqTipoOper.dataSet()};
    data::DataSource dtsPrecoBase{"dtsPrecoBase", &cdsPrecoBase};
    data::DataSource dtsModPgto{"dtsModPgto", &qryModPgto.dataSet()};
    data::DataSource dtsOper{"dtsOper", &qryOper.dataSet()};
    data::DataSource dtsCliePedWeb{"dtsCliePedWeb", &cdsCliePedWeb};
    data::DataSource dtsVdCliePedWeb{"dtsVdCliePedWeb", &cdsVdCliePedWeb};
    data::DataSource dtsClieAux{"dtsClieAux", &cdsClieAux};
    data::DataSource dtsCliente{"dtsCliente", &cdsCliente};
    data::DataSource dtsProdPedWeb{"dtsProdPedWeb", &cdsProdPedWeb};
    data::DataSource dtsVdProdPedWeb{"dtsVdProdPedWeb", &cdsVdProdPedWeb};
    data::DataSource dtsProdAux{"dtsProdAux", &cdsProdAux};
    data::DataSource dtsProd{"dtsProd", &cdsProd};
    data::DataSource dtsFotoPedWeb{"dtsFotoPedWeb", &cdsFotoPedWeb};
    data::DataSource dtsSeqFoto{"dtsSeqFoto", &cdsSeqFoto};
    data::DataSource dtsModPedWeb{"dtsModPedWeb", &cdsModPedWeb};
    data::DataSource dtsVdModPedWeb{"dtsVdModPedWeb", &cdsVdModPedWeb};
    data::DataSource dtsTipoRece{"dtsTipoRece", &cdsTipoRece};
    data::DataSource dtsFormPgto{"dtsFormPgto", &cdsFormPgto};
    data::DataSource dtsPedPedWeb{"dtsPedPedWeb", &cdsPedPedWeb};
    data::DataSource dtsItemPedWeb{"dtsItemPedWeb", &cdsItemPedWeb};

    // Toolbar and menus of the screen's own.
    ui::ToolbarButton& sbtCadAuto;
    ui::MenuItem &mnuMeta, &mnuProdutos, &N1, &mnuCadAuto;

    // Pages.
    ui::Page &tshFormulario, &tshDados;
    ui::PageControl& pgcDados;
    ui::Page &tshCliente, &tshProduto, &tshModPgto, &tshPedidos;
    ui::PageControl& pgcProdutos;
    ui::Page &tshProd, &tshFoto;
    ui::PageControl& pgcPedidos;
    ui::Page &tshPed, &tshItem;
    // Operação → Dados: the data page's sub-pages reached from the menu.
    ui::PageMenuItem &mnuDados, &mnuDadosClientes, &mnuDadosProdutos, &mnuDadosFotos,
        &mnuDadosModalidade, &mnuDadosPedidos, &mnuDadosItens;

    // The form page.
    ui::Panel& Panel1;
    ui::ScrollBox& ScrollBox1;
    ui::Panel& panPedidoWeb;
    ui::DBEdit &dbeNRSEQWEBSERVICE, &dbeDSWEBSERVICE, &dbeDSWEBSERVICEURL, &dbeDSCHAVECLIENTE,
        &dbeDSSENHACLIENTE;
    ui::DBEdit &dbeCDFILIAL, &dbeNMFILIAL, &dbeCDVENDEDOR, &dbeNMRAZSOCVEN, &dbeCDTIPOOPERWEB,
        &dbeNMTIPOOPER, &dbeCDPRECOBASE, &dbeDSPRECOBASE, &dbeCDMODPGTO, &dbeDSMODPGTO,
        &dbeCDOPERADOR, &dbeNMOPERADOR;
    ui::LookupButton &btnFili, &btnVend, &btnTipoOper, &btnPrcBase, &btnModPgto, &btnOperador;
    ui::DBCheckBox& chbUtiTabAux;
    ui::RadioGroup& rdgTpPedidoWeb;

    // The detail pages.
    ui::Panel& panCliente;
    ui::DBGrid& dbgCliente;
    ui::Splitter& splClie;
    ui::DBGrid& dbgClieAux;
    ui::Panel& panProduto;
    ui::DBGrid& dbgProduto;
    ui::Splitter& splProd;
    ui::DBGrid &dbgProdAux, &dbgFoto, &dbgMod, &dbgPed, &dbgItem;

  private:
    // The list the toolbar acts on, from the visible page and sub-page.
    struct CurrentList {
        data::ClientDataSet* dataSet = nullptr;
        data::DataSource* source = nullptr;
        bool header = false;
    };
    CurrentList currentList();

    // Definition, one part per page.
    void defineToolbar();
    void defineHeaderDataSets();
    void defineListGrid();
    void defineFormPage();
    void defineLookups();
    void defineClientPage();
    void defineProductPage();
    void definePaymentPage();
    void defineOrderPage();
    void defineCatalog();
    void bindEvents();

    // Reads of the pages.
    std::string nrSeq() const;
    void readClientPage();
    void readProductPage(bool withPhotos);
    // The product list was changed on the server (by the automatic
    // registration) and not read since: it is read when next shown.
    bool productsStale_ = false;
    void readPhotos();
    void readPaymentModes();
    void readOrders();
    void readItems();
    void readDataPage();
    void applyAuxiliaryRule();
    void runMaskStep();
    void lockNumberEdit(bool locked);
    void showOrderType();
    void setOrderTypeFromGroup();
    void fixedListButtons(data::DataSource& source);
    void focusModField(const data::Field& field);

    // Switches a page from code and runs its page control's change event,
    // as a person's selection would.
    void showPage(ui::PageControl& pages, ui::Page& page);
    // Shows the pages that hold the control, then focuses it.
    void focusOn(ui::Control& control);

    // One code check of the form page.
    struct CodeCheck {
        data::Field& code;
        int width;
        ui::DBEdit& codeEdit;
        host::TMultiDialectQuery& query;
        std::function<void(const std::string& code)> setParams;
        host::MessageKey errorKey;
        const char* descField;
        ui::DBEdit& descEdit;
        std::function<void()> found = {};  // more to copy from the row found
    };
    void checkCode(const CodeCheck& check);
    void openAll(host::TMultiDialectQuery& query, const char* param);
    void copyPick(const data::Field& code, ui::DBEdit& codeEdit, const data::Field& desc,
                  ui::DBEdit& descEdit);
    void clearDescription(ui::DBEdit& descEdit);

    std::set<std::string> boundEvents_;
    // Whether this screen has read its parameter records.
    bool recordsRead_ = false;
};

}  // namespace pedweb::screens

namespace pedweb::Cli_ped14000 {

// Module-wide state. frmPedWebService is never cleared: after the screen
// has closed it still names the released screen, and only boIdCriado tells
// whether a screen exists.
extern screens::TfrmPedWebService* frmPedWebService;
extern bool boIdCriado;
extern bool boPrimVez;
extern std::string& stIns;
extern std::string& stCdClie;

// Opens the parameter screen, or brings the open one forward.
void CriaWebService();

// Unit start-up and shut-down, once per load of the module.
void initialization();
void finalization();

}  // namespace pedweb::Cli_ped14000
