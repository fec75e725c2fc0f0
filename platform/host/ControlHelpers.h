#pragma once
// Operations on controls the screens share.
#include <string_view>

#include "ui/Control.h"
#include "ui/DBGrid.h"

namespace pedweb::host {

// Enables or disables every control inside the container (not the
// container itself).
void SetChildrenEnabled(ui::Control& container, bool enabled);

// Index of the grid column bound to the field; -1 when none is.
int GridColumnIndex(const ui::DBGrid& grid, std::string_view fieldName);

}  // namespace pedweb::host
