#include "Cli_ped14001.h"

#include "host/Application.h"

namespace pedweb::Cli_ped14001 {

screens::TfrmCadAuto* frmCadAuto = nullptr;

namespace {
bool started = false;
}

void criaCadAuto() {
    host::Application& app = host::Application::current();
    frmCadAuto = &app.createScreen<screens::TfrmCadAuto>();
    frmCadAuto->setWindowState(ui::WindowState::Normal);
    app.showModal(*frmCadAuto);
}

void initialization() {
    started = true;
}

void finalization() {
    if (!started) return;
    started = false;
    stModalidade.clear();
    stProd.clear();
    stCliente.clear();
}

}  // namespace pedweb::Cli_ped14001
