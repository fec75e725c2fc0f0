// The module's entries. Its load and unload (the units' start-up and
// shut-down) are the module state's construction and destruction.
#include "screens/Cli_ped14000.h"
#include "screens/Cli_ped14001.h"

extern "C" {

// The host's entry: opens screen PED14000. Failures reach the host as they are.
__attribute__((visibility("default"))) void IniProc() { pedweb::Cli_ped14000::CriaWebService(); }

__attribute__((visibility("default"))) void Cli_ped14000_CriaWebService() {
    pedweb::Cli_ped14000::CriaWebService();
}

// Runs PED14001 modally; returns when it has closed.
__attribute__((visibility("default"))) void Cli_ped14001_criaCadAuto() {
    pedweb::Cli_ped14001::criaCadAuto();
}

}
