// The automatic registration command of PED14000.
#include "../Cli_ped14000.h"

namespace pedweb::screens {

void TfrmPedWebService::sbtCadAutoClick(ui::Control&) {}

}  // namespace pedweb::screens
