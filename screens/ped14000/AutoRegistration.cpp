// The automatic registration command of PED14000: PED14001 runs modally,
// then the current page is read again to show what it registered; the
// other lists it may have changed are read when their page is next shown.
#include "../Cli_ped14000.h"
#include "../Cli_ped14001.h"

namespace pedweb::screens {

void TfrmPedWebService::sbtCadAutoClick(ui::Control&) {
    Cli_ped14001::criaCadAuto();
    productsStale_ = true;  // the only list a sub-page change does not read
    sbtVerificarClick(sbtVerificar);
}

}  // namespace pedweb::screens
