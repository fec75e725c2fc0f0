#pragma once
// The host's pick dialogs: a table of the data set's rows with a filter
// line above it. Typing filters (any column containing the text, letter
// case ignored), Enter or a double click picks, Esc cancels. The pick list
// adds a mark column; Space marks the highlighted row.
#include <optional>
#include <vector>

#include "host/FrontEnd.h"

class QWidget;

namespace pedweb::qtui {

// The data-set row picked, or nullopt when cancelled.
std::optional<int> runLookupDialog(QWidget* parent, const host::LookupRequest& request);
// The data-set rows marked, or nullopt when cancelled.
std::optional<std::vector<int>> runPickListDialog(QWidget* parent,
                                                  const host::PickListRequest& request);

}  // namespace pedweb::qtui
