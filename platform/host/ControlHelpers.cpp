/*
 * Passes one enabled flag down a container's whole control tree, overriding children set
 * individually, and looks up grid columns.
 */
#include "ControlHelpers.h"

namespace pedweb::host {

void SetChildrenEnabled(ui::Control& container, bool enabled) {
    for (const auto& child : container.children()) {
        child->setEnabled(enabled);
        SetChildrenEnabled(*child, enabled);
    }
}

int GridColumnIndex(const ui::DBGrid& grid, std::string_view fieldName) {
    return grid.columnIndex(fieldName);
}

}  // namespace pedweb::host
