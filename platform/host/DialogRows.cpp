#include "DialogRows.h"

#include <set>
#include <string>

#include "data/ClientDataSet.h"
#include "data/Text.h"

namespace pedweb::host {

const data::Field* markField(const data::ClientDataSet& ds) { return ds.findField("IDMARCADO"); }

std::vector<const data::Field*> dialogFields(const data::ClientDataSet& ds,
                                             const std::vector<DialogColumn>& columns, bool marks) {
    const data::Field* mark = marks ? markField(ds) : nullptr;
    std::vector<const data::Field*> out;
    for (const DialogColumn& c : columns)
        if (const data::Field* f = ds.findField(c.field); f && f != mark) out.push_back(f);
    if (out.empty())
        for (const auto& f : ds.fields())
            if (f->visible() && f.get() != mark) out.push_back(f.get());
    return out;
}

std::vector<int> startMarkedRows(const PickListRequest& request) {
    std::vector<int> rows;
    const data::ClientDataSet* ds = request.dataSet;
    if (!ds || !ds->active()) return rows;
    const data::Field* mark = markField(*ds);
    const data::Field* key = ds->findField(request.keyField);
    const std::set<std::string> keys(request.marked.begin(), request.marked.end());
    for (int r = 0; r < ds->recordCount(); ++r)
        if ((mark && ds->displayTextAt(r, *mark) == "S") ||
            (key && keys.contains(data::valueToString(ds->rowValue(r, key->index())))))
            rows.push_back(r);
    return rows;
}

bool rowPassesFilter(const data::ClientDataSet& ds, int row,
                     const std::vector<const data::Field*>& fields, std::string_view filter) {
    const std::string wanted = data::foldForSearch(filter);
    if (wanted.empty()) return true;
    for (const data::Field* f : fields)
        if (data::foldForSearch(ds.displayTextAt(row, *f)).find(wanted) != std::string::npos)
            return true;
    return false;
}

}  // namespace pedweb::host
