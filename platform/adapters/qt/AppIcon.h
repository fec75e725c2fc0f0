#pragma once
// pedweb's own icon, drawn at each size asked: a blue tile with an order
// sheet and an orange check. The same drawing is kept as
// app/qt/pedweb.svg for the desktop menu entry.
#include <QIcon>

namespace pedweb::qtui {

QIcon appIcon();

}  // namespace pedweb::qtui
