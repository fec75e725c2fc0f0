#pragma once
// The values that travel between a client data set and the application
// server: a data packet (what a read returns) and a delta (the pending
// changes a write sends).
#include <string>
#include <utility>
#include <vector>

#include "Value.h"

namespace pedweb::data {

struct FieldSpec {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;  // maximum characters of a text field; 0 otherwise
    bool operator==(const FieldSpec&) const = default;
};

struct DataPacket {
    std::vector<FieldSpec> fields;
    std::vector<std::vector<Value>> rows;  // each row in the order of fields
};

// Field values by name, in field order.
using NamedValues = std::vector<std::pair<std::string, Value>>;

enum class ChangeOp { Insert, Update, Delete };

struct DeltaChange {
    ChangeOp op = ChangeOp::Insert;
    NamedValues oldValues;  // update, delete: every field as last loaded or merged
    NamedValues newValues;  // insert: every field; update: the fields it sets
};

struct Delta {
    std::vector<FieldSpec> fields;
    std::vector<DeltaChange> changes;  // in the order they were made
};

}  // namespace pedweb::data
