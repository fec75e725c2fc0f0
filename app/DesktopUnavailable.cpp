// Built when the Qt front end is not: the host runs only as a driver.
#include <iostream>

#include "Desktop.h"

namespace pedweb::hostapp {

int runDesktop(const Settings&, int, char**) {
    std::cerr << "pedweb-host: a interface gráfica não foi compilada nesta versão; use --driver.\n";
    return 1;
}

int runQtDriver(const Settings&, int, char**) {
    std::cerr << "pedweb-host: a interface gráfica não foi compilada nesta versão; use --driver "
                 "sem --front-end qt.\n";
    return 1;
}

}  // namespace pedweb::hostapp
