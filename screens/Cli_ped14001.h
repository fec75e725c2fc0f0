#pragma once
// Unit Cli_ped14001: the automatic registration screen PED14001 and the
// selections that outlive it.
#include <string>

namespace pedweb::Cli_ped14001 {

// Module-wide state: the selections of the last confirmation.
extern std::string stCliente;
extern std::string stProd;
extern std::string stModalidade;

void initialization();
void finalization();

}  // namespace pedweb::Cli_ped14001
