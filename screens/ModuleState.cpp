#include "ModuleState.h"

#include "Cli_ped14000.h"
#include "Cli_ped14001.h"

namespace pedweb::module {

ModuleState::ModuleState() {
    Cli_ped14001::initialization();
    Cli_ped14000::initialization();
}

ModuleState::~ModuleState() {
    Cli_ped14000::finalization();
    Cli_ped14001::finalization();
}

// The units' names are references into this object, bound when the module
// is linked (constinit), so they are valid whenever code of the module runs.
ModuleState state;

}  // namespace pedweb::module

namespace pedweb::Cli_ped14000 {
constinit std::string& stIns = module::state.ped14000.stIns;
constinit std::string& stCdClie = module::state.ped14000.stCdClie;
}  // namespace pedweb::Cli_ped14000

namespace pedweb::Cli_ped14001 {
constinit std::string& stCliente = module::state.ped14001.stCliente;
constinit std::string& stProd = module::state.ped14001.stProd;
constinit std::string& stModalidade = module::state.ped14001.stModalidade;
}  // namespace pedweb::Cli_ped14001
