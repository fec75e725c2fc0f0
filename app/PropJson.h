#pragma once
// A control snapshot as JSON.
#include "DriverProtocol.h"
#include "ui/PropValue.h"

namespace pedweb::hostapp {

json propToJson(const ui::PropValue& v);

}  // namespace pedweb::hostapp
