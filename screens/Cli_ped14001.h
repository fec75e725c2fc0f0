#pragma once
// Unit Cli_ped14001: the automatic registration screen PED14001 and the
// selections that outlive it.
#include <array>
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
#include "ui/Buttons.h"
#include "ui/Choices.h"
#include "ui/Containers.h"
#include "ui/Edits.h"

namespace pedweb::screens {

namespace replies = protocol::replies;

// "Cadastramento Automático": attaches sets of clients, products and payment
// modes to one web service and price table in one server request. It has no
// connection of its own: every call goes through PED14000's.
class TfrmCadAuto : public host::TBaseRoutineScreen {
  public:
    TfrmCadAuto();
    ~TfrmCadAuto() override;

    // What the binding table bound, as "component.Event".
    const std::set<std::string>& boundEvents() const { return boundEvents_; }

    // Lifecycle.
    void FormCreate(ui::Control& sender) override;
    void FormActivate(ui::Control& sender);

    // Codes typed or chosen clear the description beside them.
    void medWebChange(ui::Control& sender);
    void medPrecoChange(ui::Control& sender);
    void medProdIniChange(ui::Control& sender);
    void medProdFinChange(ui::Control& sender);

    // Web-service and price-table lookups.
    void btnWebBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnWebAfterPesq(ui::LookupButton& sender);
    void btnPrecoBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btnPrecoAfterPesq(ui::LookupButton& sender);

    // The three groups: their check boxes, radio buttons and F9 on "Lista".
    void chbClieClick(ui::Control& sender);
    void chbModClick(ui::Control& sender);
    void chbProdClick(ui::Control& sender);
    void rbtLClienteClick(ui::Control& sender);
    void rbtLModClick(ui::Control& sender);
    void rbtLProdClick(ui::Control& sender);
    void rbtLClienteKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState shift);
    void rbtLModKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState shift);
    void rbtLProdKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState shift);

    // Pick lists.
    void sbtClienteClick(ui::Control& sender);
    void sbtModClick(ui::Control& sender);
    void sbtProdClick(ui::Control& sender);

    // The product range.
    void btpPesqProdInicialBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btpPesqProdFinalBeforePesq(ui::LookupButton& sender, bool& proceed);
    void btpPesqProdInicialAfterPesq(ui::LookupButton& sender);
    void btpPesqProdFinalAfterPesq(ui::LookupButton& sender);
    void medProdIniExit(ui::Control& sender);
    void medProdFinExit(ui::Control& sender);
    void grbProdExit(ui::Control& sender);
    void Vd_Produto(ui::MaskEdit& edit);

    void cdsClienteNRINSJURCLIEGetText(data::Field& field, std::string& text, bool display);

    // The confirmation: checks, the one SetCadAuto call, success, close.
    void sbtConfirmaClick(ui::Control& sender);

    // Each "Lista" button shows how many codes its group's picked list holds.
    void showListCounts();

    // Data sets, each with its data source. cdsPedidoWeb is this screen's
    // own list of web services, not PED14000's.
    data::ClientDataSet cdsPedidoWeb{"cdsPedidoWeb", replies::kWebServiceChoices};
    data::ClientDataSet cdsPreco{"cdsPreco", replies::kPriceTables};
    data::ClientDataSet cdsCliente{"cdsCliente", replies::kClientChoices};
    data::ClientDataSet cdsProd{"cdsProd", replies::kProductChoices};
    data::ClientDataSet cdsMod{"cdsMod", replies::kPaymentModeChoices};

    // The fields the code reads, writes or binds, each found once when the
    // screen is made.
    data::Field& cdsPedidoWebNRSEQWEBSERVICE{cdsPedidoWeb.fieldByName("NRSEQWEBSERVICE")};
    data::Field& cdsPedidoWebDSWEBSERVICE{cdsPedidoWeb.fieldByName("DSWEBSERVICE")};
    data::Field& cdsPedidoWebCDPRECOBASE{cdsPedidoWeb.fieldByName("CDPRECOBASE")};
    data::Field& cdsPedidoWebDSPRECOBASE{cdsPedidoWeb.fieldByName("DSPRECOBASE")};
    data::Field& cdsPrecoCDPRECOBASE{cdsPreco.fieldByName("CDPRECOBASE")};
    data::Field& cdsPrecoDSPRECOBASE{cdsPreco.fieldByName("DSPRECOBASE")};
    data::Field& cdsClienteIDTPIJURCLIE{cdsCliente.fieldByName("IDTPIJURCLIE")};
    data::Field& cdsClienteNRINSJURCLIE{cdsCliente.fieldByName("NRINSJURCLIE")};
    data::Field& cdsProdIDMARCADO{cdsProd.fieldByName("IDMARCADO")};
    data::Field& cdsProdCDARVPROD{cdsProd.fieldByName("CDARVPROD")};
    data::Field& cdsProdNMPRODUTO{cdsProd.fieldByName("NMPRODUTO")};
    data::DataSource dtsPadrao{"dtsPadrao", &cdsPedidoWeb};
    data::DataSource dtsPreco{"dtsPreco", &cdsPreco};
    data::DataSource dtsCliente{"dtsCliente", &cdsCliente};
    data::DataSource dtsProd{"dtsProd", &cdsProd};
    data::DataSource dtsMod{"dtsMod", &cdsMod};

    host::TMultiDialectQuery qryValidaProd{"qryValidaProd"};

    // Web service and price table.
    ui::Panel& panWebService;
    ui::Label& lblWeb;
    ui::MaskEdit& medWeb;
    ui::LookupButton& btnWeb;
    ui::Edit& edtWeb;
    ui::Label& lblPreco;
    ui::MaskEdit& medPreco;
    ui::LookupButton& btnPreco;
    ui::Edit& edtPreco;

    // Clients.
    ui::CheckBox& chbClie;
    ui::GroupBox& grbCliente;
    ui::RadioButton &rbtTCliente, &rbtLCliente;
    ui::ToolbarButton& sbtCliente;

    // Payment modes.
    ui::CheckBox& chbMod;
    ui::GroupBox& grbMod;
    ui::RadioButton &rbtTMod, &rbtLMod;
    ui::ToolbarButton& sbtMod;

    // Products.
    ui::CheckBox& chbProd;
    ui::GroupBox& grbProd;
    ui::RadioButton &rbtTProd, &rbtIntervalo;
    ui::Label& lblProdInicial;
    ui::MaskEdit& medProdIni;
    ui::LookupButton& btpPesqProdInicial;
    ui::Edit& edtNmProdIni;
    ui::Label& lblProdFinal;
    ui::MaskEdit& medProdFin;
    ui::LookupButton& btpPesqProdFinal;
    ui::Edit& edtNmProdFin;
    ui::RadioButton& rbtLProd;
    ui::ToolbarButton& sbtProd;

  private:
    void defineDataSets();
    void defineQuery();
    void defineCatalog();
    void layOut();
    void bindEvents();

    // The "Inicial" and "Final" rows but for the name displays.
    std::array<ui::Control*, 6> rangeControls();
    // The mask step of creation and activation.
    void applyMasks(bool withEdits);
    // PED14000's connection, through the module-wide screen reference.
    host::TServerConnection& connection() const;
    // Steps 1 to 3 of the product pick list: the price table's products.
    void readProducts();
    [[noreturn]] void fail(ui::Control& focusTo, host::MessageKey key);
    // Enabling after a group's check box changed.
    void groupChecked(ui::CheckBox& box, ui::GroupBox& group,
                      void (TfrmCadAuto::*radio)(ui::Control&));
    // The "Lista" branch of a selection: a picked list stays, anything else is emptied and refused.
    void requirePickedList(std::string& selection, ui::RadioButton& listButton,
                           host::MessageKey key);

    std::set<std::string> boundEvents_;
};

}  // namespace pedweb::screens

namespace pedweb::Cli_ped14001 {

// Module-wide state: the screen last created and the selections of the
// last confirmation or pick.
extern screens::TfrmCadAuto* frmCadAuto;
extern std::string& stCliente;
extern std::string& stProd;
extern std::string& stModalidade;

// Creates a new PED14001 and shows it modally; returns when it has closed.
void criaCadAuto();

void initialization();
void finalization();

}  // namespace pedweb::Cli_ped14001
