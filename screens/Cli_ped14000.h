#pragma once
// Unit Cli_ped14000: the web-service parameter screen PED14000 and the
// module-wide state that outlives it.
#include <string>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "host/BaseScreens.h"
#include "host/ServerConnection.h"

namespace pedweb::screens {

class TfrmPedWebService : public host::TBaseGridScreen {
public:
    TfrmPedWebService();
    ~TfrmPedWebService() override;

    // Lifecycle.
    void FormCreate(ui::Control& sender) override;
    void FormActivate(ui::Control& sender) override;
    void FormClose(ui::Form& sender, ui::CloseAction& action) override;
    void FormDestroy(ui::Control& sender) override;
    void netWebServiceBeforeConnect(host::TServerConnection& sender);

    // The automatic registration command (button and menu entry): opens
    // PED14001 modally, then re-reads the current page.
    void sbtCadAutoClick(ui::Control& sender);

    // The connection to the application server, open from creation to
    // destruction; the automatic registration borrows it.
    host::TServerConnection netWebService{"netWebService"};

    // Web-service parameter records.
    data::ClientDataSet cdsPedidoWeb{"cdsPedidoWeb"};
    data::ClientDataSet cdsVdPedWeb{"cdsVdPedWeb"};

private:
    void defineDataSets();
    void defineListGrid();
    void bindEvents();
};

}  // namespace pedweb::screens

namespace pedweb::Cli_ped14000 {

// Module-wide state. frmPedWebService is never cleared: after the screen
// has closed it still names the released screen, and only boIdCriado tells
// whether a screen exists.
extern screens::TfrmPedWebService* frmPedWebService;
extern bool boIdCriado;
extern bool boPrimVez;
extern std::string stIns;
extern std::string stCdClie;

// Opens the parameter screen, or brings the open one forward.
void CriaWebService();

// Unit start-up and shut-down, once per load of the module.
void initialization();
void finalization();

}  // namespace pedweb::Cli_ped14000
