#pragma once
// The module-wide texts of both units, held by one object whose lifetime is
// the module's load. Its members are built before the units start and
// destroyed only after they have stopped, so the shut-down routines always
// empty live texts, whatever order the linker gives the source files.
#include <string>

namespace pedweb::module {

class ModuleState {
  public:
    // Starts Cli_ped14001, then Cli_ped14000.
    ModuleState();
    // Stops Cli_ped14000, then Cli_ped14001; the texts go afterwards.
    ~ModuleState();
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

    struct Ped14000Texts {
        std::string stIns;
        std::string stCdClie;
    };
    struct Ped14001Texts {
        std::string stCliente;
        std::string stProd;
        std::string stModalidade;
    };
    Ped14001Texts ped14001;
    Ped14000Texts ped14000;
};

// The one instance, for the units to bind their names to.
extern ModuleState state;

}  // namespace pedweb::module
