#include "ListHelpers.h"

namespace pedweb::screens::lists {

bool selectedIs(const ui::DBGrid& grid, std::string_view field) {
    const data::Field* f = grid.selectedField();
    return f && f->name() == field;
}

std::string yesNoText(const host::TMessageCatalog& catalog, const data::ClientDataSet& list,
                      const data::Field& field) {
    if (list.holdsNoRecord()) return {};
    return host::CatalogText(catalog, field.asString() == "S" ? "Sim" : "Não");
}

void setYesNo(const host::TMessageCatalog& catalog, data::Field& field, const std::string& text) {
    if (text == host::CatalogText(catalog, "Sim"))
        field.setAsString("S");
    else if (text == host::CatalogText(catalog, "Não"))
        field.setAsString("N");
}

}  // namespace pedweb::screens::lists
