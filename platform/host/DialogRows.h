#pragma once
// What the host's pick dialogs show of a data set, the same whoever shows
// them: the columns offered and the rows a filter lets through.
#include <string_view>
#include <vector>

#include "FrontEnd.h"

namespace pedweb::data {
class Field;
}

namespace pedweb::host {

// The fields a dialog shows: the request's columns, or else every visible
// field; a pick list's own mark field (IDMARCADO) is its mark column, not
// a column of text.
std::vector<const data::Field*> dialogFields(const data::ClientDataSet& ds,
                                             const std::vector<DialogColumn>& columns, bool marks);
// The mark field of a pick list's data set, when it has one.
const data::Field* markField(const data::ClientDataSet& ds);

// The rows a pick list starts with marked: those whose mark field holds "S"
// and those whose key value is one of the request's marked keys, in row order.
std::vector<int> startMarkedRows(const PickListRequest& request);

// Whether a row shows under a filter: some field's text contains it,
// letter case and accents aside. An empty filter lets every row through.
bool rowPassesFilter(const data::ClientDataSet& ds, int row,
                     const std::vector<const data::Field*>& fields, std::string_view filter);

// The row Procurar finds for a value typed for one field: the first whose
// value or shown text equals it, letter case and accents aside; else the
// first that equals it brought to the field's width as the screens bring
// codes ("2" finds "0002" in a code of four); else the first that begins
// with it. -1 when none does or nothing was typed.
int searchRow(const data::ClientDataSet& ds, const data::Field& field, std::string_view typed);

}  // namespace pedweb::host
