// The screen definition of PED14000: data sets, fields, grids and the one
// binding table of its events.
#include "../Cli_ped14000.h"
#include "host/EventBinding.h"

namespace pedweb::screens {

using data::FieldDef;
using data::FieldType;

namespace {

FieldDef text(const char* name, int size, const char* label = "", bool visible = false,
              const char* mask = "") {
    return {.name = name, .type = FieldType::Text, .size = size, .label = label,
            .visible = visible, .editMask = mask};
}

}  // namespace

TfrmPedWebService::TfrmPedWebService()
    : TBaseGridScreen("frmPedWebService", "TfrmPedWebService", "PED14000",
                      "Parâmetros de Web-Service") {
    defineDataSets();
    defineListGrid();
    bindEvents();
}

TfrmPedWebService::~TfrmPedWebService() { destroyControls(); }

void TfrmPedWebService::defineDataSets() {
    for (FieldDef def : {
             text("NRSEQWEBSERVICE", 4, "Número", true, "9999;1; "),
             text("DSWEBSERVICE", 50, "Web-Service", true),
             text("DSWEBSERVICEURL", 100, "URL do Domínio", true),
             text("DSCHAVECLIENTE", 100, "Chave do Consumidor"),
             text("DSSENHACLIENTE", 100, "Segredo do Consumidor"),
             text("CDPRECOBASE", 2, "", false, "99;1; "),
             text("DSPRECOBASE", 30),
             text("CDOPERADOR", 12, "", false, "999999999999;1; "),
             text("NMOPERADOR", 40),
             text("IDTIPOOPERWEB", 1),
             text("CDTIPOOPERWEB", 2, "", false, "99;1; "),
             text("NMTIPOOPER", 30),
             text("CDFILIAL", 4),
             text("NMFILIAL", 30),
             text("CDVENDEDOR", 4, "", false, "9999;1; "),
             text("NMRAZSOCVEN", 50),
             text("CDMODPGTO", 5, "", false, "99999;1; "),
             text("DSMODPGTO", 100),
             text("RODAPE", 55),
             text("IDUTTABELAAUX", 1),
             text("IDTIPOPEDIDOWEB", 1),
         })
        cdsPedidoWeb.addField(def);
    cdsVdPedWeb.addField(text("NRSEQWEBSERVICE", 4, "Número", true));
    dtsPadrao.setDataSet(&cdsPedidoWeb);
    for (auto* ds : {&cdsPedidoWeb, &cdsVdPedWeb}) registerDataSet(*ds);
}

void TfrmPedWebService::defineListGrid() {
    dbgPadrao.addColumn("NRSEQWEBSERVICE", 80).setReadOnly(true);
    dbgPadrao.addColumn("DSWEBSERVICE", 250);
    dbgPadrao.addColumn("DSWEBSERVICEURL", 350);
    for (auto option : {ui::GridOption::Editing, ui::GridOption::Titles,
                        ui::GridOption::ColumnResize, ui::GridOption::ColLines,
                        ui::GridOption::RowLines, ui::GridOption::Tabs,
                        ui::GridOption::AlwaysShowSelection, ui::GridOption::ConfirmDelete})
        dbgPadrao.setOption(option, true);
}

void TfrmPedWebService::bindEvents() {
    host::EventBinder<TfrmPedWebService> bind(*this);
    bind.onSlot("netWebService", "BeforeConnect", netWebService.BeforeConnect,
                &TfrmPedWebService::netWebServiceBeforeConnect);
}

}  // namespace pedweb::screens
