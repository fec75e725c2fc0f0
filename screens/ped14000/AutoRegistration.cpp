// The automatic registration command of PED14000: PED14001 runs modally,
// then the current page is read again to show what it registered.
#include "../Cli_ped14000.h"
#include "../Cli_ped14001.h"

namespace pedweb::screens {

void TfrmPedWebService::sbtCadAutoClick(ui::Control&) {
    Cli_ped14001::criaCadAuto();
    sbtVerificarClick(sbtVerificar);
}

}  // namespace pedweb::screens
