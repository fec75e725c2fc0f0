/*
 * Works out which fields and rows of a data set a dialog offers, marks, filters or finds. Rows are
 * handled as indexes from 0, and moving the data set to one is left to the caller. Filtering and
 * searching compare folded text, while marked keys must match exactly.
 */
#include "DialogRows.h"

#include <set>
#include <string>

#include "data/ClientDataSet.h"
#include "data/Text.h"
#include "CodeHelpers.h"

namespace pedweb::host {

const data::Field* markField(const data::ClientDataSet& ds) { return ds.findField("IDMARCADO"); }

std::vector<const data::Field*> dialogFields(const data::ClientDataSet& ds,
                                             const std::vector<DialogColumn>& columns, bool marks) {
    // Without marks this stays null, so IDMARCADO may then appear as an ordinary column.
    const data::Field* mark = marks ? markField(ds) : nullptr;
    std::vector<const data::Field*> out;
    for (const DialogColumn& c : columns)
        if (const data::Field* f = ds.findField(c.field); f && f != mark) out.push_back(f);
    // Also reached when none of the requested names exists in the data set. Requested fields are
    // taken even if not visible; this fallback takes visible ones only.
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
    // One test with "or", so a row that is both flagged and listed by key is added once.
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

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

int searchRow(const data::ClientDataSet& ds, const data::Field& field, std::string_view typed) {
    const std::string_view value = trimmed(typed);
    if (value.empty()) return -1;
    const std::string wanted = data::foldForSearch(value);
    // A value already as long as the field is excluded, since padding would leave it unchanged.
    const bool code = field.type() == data::FieldType::Text &&
                      static_cast<int>(value.size()) < field.size();
    const std::string padded = code ? data::foldForSearch(PadCode(value, field.size())) : "";
    // The weaker matches are only remembered, because a later row may still match exactly. With
    // "2" typed for a field of size 4 and rows "2100" and "0002", prefixRow is 0 and paddedRow is
    // 1, so row 1 is returned.
    int paddedRow = -1, prefixRow = -1;
    for (int r = 0; r < ds.recordCount(); ++r) {
        for (const std::string& candidate :
             {data::valueToString(ds.rowValue(r, field.index())), ds.displayTextAt(r, field)}) {
            const std::string shown = data::foldForSearch(trimmed(candidate));
            if (shown == wanted) return r;
            // Without the code test, an empty cell would equal the empty padded text.
            if (paddedRow < 0 && code && shown == padded) paddedRow = r;
            if (prefixRow < 0 && shown.starts_with(wanted)) prefixRow = r;
        }
    }
    return paddedRow >= 0 ? paddedRow : prefixRow;
}

}  // namespace pedweb::host
