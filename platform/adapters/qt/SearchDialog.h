#pragma once
// The host's search over a data set: the user picks one of the visible
// fields, types a value and the row host::searchRow finds becomes current
// (the value itself, a code as the screens pad it, or its beginning).
#include <optional>
#include <string>

class QWidget;

namespace pedweb::data {
class ClientDataSet;
}

namespace pedweb::qtui {

// The row found, or nullopt when the user cancelled.
std::optional<int> runSearchDialog(QWidget* parent, data::ClientDataSet& ds);

}  // namespace pedweb::qtui
