#pragma once
// The desktop front end's entries.
#include "Settings.h"

namespace pedweb::hostapp {

int runDesktop(const Settings& settings, int argc, char** argv);
// pedweb-host --driver --front-end qt: the script drives the desktop's widgets.
int runQtDriver(const Settings& settings, int argc, char** argv);

}  // namespace pedweb::hostapp
