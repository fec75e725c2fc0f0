#include "Cli_ped14000.h"

#include "host/Application.h"

namespace pedweb::Cli_ped14000 {

screens::TfrmPedWebService* frmPedWebService = nullptr;
bool boIdCriado = false;
bool boPrimVez = true;

namespace {
bool started = false;
}

void CriaWebService() {
    host::Application& app = host::Application::current();
    host::HourglassCursor hourglass(app.frontEnd());
    if (!boIdCriado) {
        frmPedWebService = &app.createScreen<screens::TfrmPedWebService>();
        boIdCriado = true;
    }
    const bool wasActive = frmPedWebService->active();
    frmPedWebService->setWindowState(ui::WindowState::Normal);
    app.showScreen(*frmPedWebService);
    if (wasActive) frmPedWebService->broughtForward();
}

void initialization() {
    if (started) return;
    started = true;
    boIdCriado = false;
    boPrimVez = true;
}

void finalization() {
    if (!started) return;
    started = false;
    stCdClie.clear();
    stIns.clear();
}

}  // namespace pedweb::Cli_ped14000
