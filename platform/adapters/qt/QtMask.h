#pragma once
// The Qt input mask of a model edit mask ("MASK;S;B"), so that a line edit
// shows the literals and blanks of the mask as the model lays them out.
#include <QString>
#include <string_view>

namespace pedweb::qtui {

// "" for no mask.
QString qtInputMask(std::string_view modelMask);

}  // namespace pedweb::qtui
