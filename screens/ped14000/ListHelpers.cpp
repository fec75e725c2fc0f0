#include "ListHelpers.h"
#include "Messages.h"

namespace pedweb::screens::lists {

bool selectedIs(const ui::DBGrid& grid, const data::Field& field) {
    return grid.selectedField() == &field;
}

std::string yesNoText(const host::TMessageCatalog& catalog, const data::ClientDataSet& list,
                      const data::Field& field) {
    // Nothing to show on a list without rows; a flag that is set always shows.
    const std::string flag = field.asString();
    if (flag.empty() && list.holdsNoRecord()) return {};
    return host::CatalogText(catalog, flag == "S" ? ped14000::msg::Sim : ped14000::msg::Nao);
}

void setYesNo(const host::TMessageCatalog& catalog, data::Field& field, const std::string& text) {
    if (text == host::CatalogText(catalog, ped14000::msg::Sim))
        field.setAsString("S");
    else if (text == host::CatalogText(catalog, ped14000::msg::Nao))
        field.setAsString("N");
}

}  // namespace pedweb::screens::lists
