#include "Cli_ped14001.h"

namespace pedweb::Cli_ped14001 {

std::string stCliente;
std::string stProd;
std::string stModalidade;

namespace {
bool started = false;
}

void initialization() { started = true; }

void finalization() {
    if (!started) return;
    started = false;
    stModalidade.clear();
    stProd.clear();
    stCliente.clear();
}

}  // namespace pedweb::Cli_ped14001
