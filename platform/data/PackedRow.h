#pragma once
// A row's values packed into one byte string: per field a tag (null, text,
// float, date-time) and its payload. A client data set holds its rows this
// way so that it takes little more memory than the values themselves; the
// current record being edited is unpacked into an edit buffer.
#include <string>
#include <vector>

#include "Value.h"

namespace pedweb::data {

using PackedRow = std::string;

PackedRow packRow(const std::vector<Value>& values);
// The same over values held elsewhere (null pointers pack as null).
PackedRow packRow(const std::vector<const Value*>& values);
std::vector<Value> unpackRow(const PackedRow& row, std::size_t fieldCount);
// One field's value, found by walking the fields before it.
Value unpackField(const PackedRow& row, std::size_t index);

}  // namespace pedweb::data
