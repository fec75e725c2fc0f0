#pragma once
// Small rules the detail lists of PED14000 share: which column of a grid is
// selected, and the S/N flags shown as the catalogue's "Sim" and "Não".
#include <string>
#include <string_view>

#include "data/ClientDataSet.h"
#include "host/MessageCatalog.h"
#include "ui/DBGrid.h"

namespace pedweb::screens::lists {

// True when the grid's selected column shows the field.
bool selectedIs(const ui::DBGrid& grid, const data::Field& field);

// The flag as shown: blank while the list holds no record, else "Sim" for S
// and "Não" for anything else.
std::string yesNoText(const host::TMessageCatalog& catalog, const data::ClientDataSet& list,
                      const data::Field& field);
// "Sim" stores S and "Não" stores N; any other text leaves the flag.
void setYesNo(const host::TMessageCatalog& catalog, data::Field& field, const std::string& text);

}  // namespace pedweb::screens::lists
