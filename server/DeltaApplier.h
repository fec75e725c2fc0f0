#pragma once
// Applies a delta to one table in one transaction with optimistic
// concurrency: an update or delete matches its row by the old key values and
// by the old values of the stored fields it sets (nulls compare equal);
// anything other than exactly one affected row refuses the whole delta.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "MethodContext.h"
#include "protocol/Columns.h"
#include "store/SealedColumns.h"

namespace pedweb::server {

enum class ColumnRole {
    Key,
    Stored,
    Secret,           // stored sealed, given back opened, compared after opening
    WriteOnlySecret,  // stored sealed, never given back nor compared
};

struct ColumnMap {
    std::string_view field;   // name in packets and deltas
    std::string_view column;  // name in the table
    data::FieldType type = data::FieldType::Text;
    int size = 0;
    ColumnRole role = ColumnRole::Stored;
    // The master table whose column of the same name must hold a code
    // written here (empty: no master). A null or empty code is not checked.
    std::string_view master = {};
    // The master's column holding the code, when its name is not this one's.
    std::string_view masterColumn = {};
    // For a sealed role: the store's declaration of the column, which names
    // it and gives the context its values are sealed under.
    const store::SealedColumn* sealedIn = nullptr;
};

// The columns of a table as the reply that lists it has them: each takes its
// type and size from the reply's layout, so a delta is checked against the
// same sizes the packet was written with. A field the layout does not have
// is refused (std::logic_error).
class ReplyColumns {
public:
    explicit ReplyColumns(protocol::Layout reply) : reply_(reply) {}
    // Stored under the field's own name.
    ColumnMap operator()(std::string_view field, ColumnRole role = ColumnRole::Stored,
                         std::string_view master = {}, std::string_view masterColumn = {}) const;
    // Stored under another name.
    ColumnMap storedAs(std::string_view field, std::string_view column, ColumnRole role) const;
    // Stored sealed (Secret or WriteOnlySecret) in a column of the store's
    // sealed list; any other way of giving a sealed role is refused.
    ColumnMap sealedAs(std::string_view field, const store::SealedColumn& place,
                       ColumnRole role) const;

  private:
    protocol::Layout reply_;
};

struct TableMap {
    std::string_view table;
    std::vector<ColumnMap> columns;
    // Columns stamped with the request's time on every insert and update.
    std::vector<std::string_view> stampColumns;
    // Columns set to a fixed text on every insert and update.
    std::vector<std::pair<std::string_view, std::string_view>> fixedColumns;
    // Names the row for messages, from its key values in key-column order:
    // "do cliente 000123 no web-service 0001".
    std::function<std::string(const std::vector<std::string>& key)> describe;
};

// Binding context of a sealed column, from the store's declaration of it;
// a map whose table or keys differ from that declaration is refused
// (std::logic_error), since re-sealing the store would miss its values.
std::string secretContext(const TableMap& map, const ColumnMap& column);

// Returns the number of changes applied.
std::int64_t applyDelta(MethodContext& ctx, const TableMap& map, const data::Delta& delta);

}  // namespace pedweb::server
