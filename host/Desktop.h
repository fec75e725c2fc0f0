#pragma once
// The desktop front end's entry.
#include "Settings.h"

namespace pedweb::hostapp {

int runDesktop(const Settings& settings, int argc, char** argv);

}  // namespace pedweb::hostapp
