#pragma once
// A row's values packed into one byte string: per field a tag (null, text,
// float, date-time) and its payload. A client data set holds its rows this
// way so that it takes little more memory than the values themselves; the
// current record being edited is unpacked into an edit buffer.
#include <string>
#include <string_view>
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

// Builds a packed row value by value, without making a Value of each: how
// a decoder packs the cells it reads straight from the wire.
class RowPacker {
public:
    void null();
    void text(std::string_view text);
    void number(double number);
    void stamp(const DateTime& when);
    void value(const Value& value);
    // Appends a cell as `PackedCell::encoded` holds it.
    void encoded(std::string_view cell) { row_.append(cell); }
    std::size_t cells() const { return cells_; }
    // The row; the packer starts empty again.
    PackedRow take();

private:
    PackedRow row_;
    std::size_t cells_ = 0;
};

// One cell of a packed row, read in place.
struct PackedCell {
    enum class Kind { Null, Text, Float, Stamp };
    Kind kind = Kind::Null;
    std::string_view encoded;  // the cell as packed, tag included
    std::string_view text;     // Text: its bytes
    double number = 0;         // Float
    Value value() const;       // the cell as a value (DateTime decoded)
};
// Splits a packed row into its cells; false when it is cut short.
bool splitPackedRow(std::string_view row, std::vector<PackedCell>& cells);

}  // namespace pedweb::data
