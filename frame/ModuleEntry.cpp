// The module's entries and its load and unload: the automatic registration
// unit starts before the parameter screen unit and stops after it.
#include "screens/Cli_ped14000.h"
#include "screens/Cli_ped14001.h"

namespace {

struct ModuleLifetime {
    ModuleLifetime() {
        pedweb::Cli_ped14001::initialization();
        pedweb::Cli_ped14000::initialization();
    }
    ~ModuleLifetime() {
        pedweb::Cli_ped14000::finalization();
        pedweb::Cli_ped14001::finalization();
    }
};

const ModuleLifetime lifetime;

}  // namespace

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
