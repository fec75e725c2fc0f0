#pragma once
// The host's search over a data set: the user picks one of the visible
// fields, types a value and the first row whose value equals it (letter
// case ignored), or else begins with it, becomes current.
#include <optional>
#include <string>

class QWidget;

namespace pedweb::data {
class ClientDataSet;
}

namespace pedweb::qtui {

// The row found, or nullopt when the user cancelled.
std::optional<int> runSearchDialog(QWidget* parent, data::ClientDataSet& ds);
// The row of ds whose field (by index) matches text as above; -1 for none.
int findRowByText(const data::ClientDataSet& ds, int fieldIndex, const std::string& text);

}  // namespace pedweb::qtui
