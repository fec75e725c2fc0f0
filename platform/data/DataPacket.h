#pragma once
// The values that travel between a client data set and the application
// server: a data packet (what a read returns) and a delta (the pending
// changes a write sends).
#include <string>
#include <utility>
#include <vector>

#include "PackedRow.h"
#include "Value.h"
#include "protocol/Columns.h"

namespace pedweb::data {

struct PacketColumn {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;  // maximum characters of a text field; 0 otherwise
    bool operator==(const PacketColumn&) const = default;
};

// The columns of a reply layout of the protocol, as a packet carries them.
inline std::vector<PacketColumn> packetColumns(protocol::Layout layout) {
    std::vector<PacketColumn> columns;
    columns.reserve(layout.size());
    for (const protocol::Column& c : layout)
        columns.push_back({std::string(c.name), c.type, c.size});
    return columns;
}

struct DataPacket {
    std::vector<PacketColumn> fields;
    std::vector<std::vector<Value>> rows;  // each row in the order of fields
    // Or the rows already packed, in the order of fields, as a client's
    // decoder leaves them for a data set to take over; `rows` is then empty.
    std::vector<PackedRow> packedRows;
};

// The rows of a packet in either form.
inline std::size_t packetRowCount(const DataPacket& packet) {
    return packet.rows.empty() ? packet.packedRows.size() : packet.rows.size();
}
inline std::vector<Value> packetRow(const DataPacket& packet, std::size_t row) {
    return packet.rows.empty() ? unpackRow(packet.packedRows.at(row), packet.fields.size())
                               : packet.rows.at(row);
}

// Field values by name, in field order.
using NamedValues = std::vector<std::pair<std::string, Value>>;

enum class ChangeOp { Insert, Update, Delete };

struct DeltaChange {
    ChangeOp op = ChangeOp::Insert;
    NamedValues oldValues;  // update, delete: every field as last loaded or merged
    NamedValues newValues;  // insert: every field; update: the fields it sets
};

struct Delta {
    std::vector<PacketColumn> fields;
    std::vector<DeltaChange> changes;  // in the order they were made
};

}  // namespace pedweb::data
