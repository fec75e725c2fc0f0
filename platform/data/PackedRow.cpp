/*
 * Encodes rows of values as byte strings and decodes them again, each cell being a one-byte tag
 * followed by its payload. Both packRow and RowPacker write the same format, the first from values
 * already in hand, the second cell by cell until take hands over the row. On the reading side,
 * unpackRow and unpackField rely on well-formed cells, while splitPackedRow checks the lengths and
 * returns views into the row. The writers and readers share no single description of a cell, so a
 * change of payload has to be made in all of them.
 */
#include "PackedRow.h"

#include <cstdint>
#include <cstring>

namespace pedweb::data {

namespace {

// These numbers are stored as the first byte of each cell, so renumbering them makes rows already
// packed unreadable.
enum Tag : unsigned char { Null = 0, Text = 1, Float = 2, Stamp = 3 };

// Writes seven bits per byte, lowest group first, with the high bit set while more follow. 300
// becomes AC 02: 300 & 0x7F is 44, or 2C, plus the flag, and 300 >> 7 is 2. Lengths below 128 take
// one byte.
void putLength(PackedRow& out, std::size_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

// Undoes putLength and leaves pos on the first payload byte. It has no end check, so the length
// must be complete.
std::size_t getLength(const PackedRow& in, std::size_t& pos) {
    std::size_t n = 0;
    int shift = 0;
    for (;;) {
        auto byte = static_cast<unsigned char>(in[pos++]);
        n |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return n;
        shift += 7;
    }
}

constexpr std::size_t kStampBytes = 9;

void putStamp(PackedRow& out, const DateTime& d) {
    // Year and millisecond need two bytes, high byte first: 2024 is stored as 07 E8. The other
    // parts fit in one byte each.
    unsigned char b[kStampBytes] = {
        static_cast<unsigned char>(d.year >> 8),   static_cast<unsigned char>(d.year),
        static_cast<unsigned char>(d.month),       static_cast<unsigned char>(d.day),
        static_cast<unsigned char>(d.hour),        static_cast<unsigned char>(d.minute),
        static_cast<unsigned char>(d.second),      static_cast<unsigned char>(d.millisecond >> 8),
        static_cast<unsigned char>(d.millisecond)};
    out.append(reinterpret_cast<const char*>(b), kStampBytes);
}

// Here pos is the first byte after the tag.
DateTime getStamp(std::string_view in, std::size_t pos) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(in[pos + i]); };
    DateTime d;
    d.year = (b(0) << 8) | b(1);
    d.month = b(2);
    d.day = b(3);
    d.hour = b(4);
    d.minute = b(5);
    d.second = b(6);
    d.millisecond = (b(7) << 8) | b(8);
    return d;
}

// Moves pos past one field.
void skip(const PackedRow& in, std::size_t& pos) {
    // Each case must advance by exactly what read consumes for the same tag, or unpackField would
    // land in the middle of a cell.
    switch (static_cast<unsigned char>(in[pos++])) {
        case Text: {
            std::size_t n = getLength(in, pos);
            pos += n;
            break;
        }
        case Float: pos += sizeof(double); break;
        case Stamp: pos += kStampBytes; break;
        default: break;
    }
}

Value read(const PackedRow& in, std::size_t& pos) {
    switch (static_cast<unsigned char>(in[pos++])) {
        case Text: {
            std::size_t n = getLength(in, pos);
            Value v = in.substr(pos, n);
            pos += n;
            return v;
        }
        case Float: {
            double d = 0;
            // Copied because the payload may start at any offset, where a double could be
            // misaligned. The bytes are in the machine's own order.
            std::memcpy(&d, in.data() + pos, sizeof d);
            pos += sizeof d;
            return d;
        }
        case Stamp: {
            Value v = getStamp(in, pos);
            pos += kStampBytes;
            return v;
        }
        default: return {};
    }
}

}  // namespace

void RowPacker::null() {
    row_ += static_cast<char>(Null);
    ++cells_;
}

void RowPacker::text(std::string_view text) {
    row_ += static_cast<char>(Text);
    putLength(row_, text.size());
    row_.append(text);
    ++cells_;
}

void RowPacker::number(double number) {
    row_ += static_cast<char>(Float);
    row_.append(reinterpret_cast<const char*>(&number), sizeof number);
    ++cells_;
}

void RowPacker::stamp(const DateTime& when) {
    row_ += static_cast<char>(Stamp);
    putStamp(row_, when);
    ++cells_;
}

void RowPacker::value(const Value& value) {
    if (const auto* t = std::get_if<std::string>(&value))
        text(*t);
    else if (const auto* d = std::get_if<double>(&value))
        number(*d);
    else if (const auto* w = std::get_if<DateTime>(&value))
        stamp(*w);
    else
        null();
}

PackedRow RowPacker::take() {
    // Built in a buffer that is kept, handed out at its exact size: rows
    // are held for as long as their data set, so no spare capacity.
    PackedRow row(row_);
    row_.clear();
    cells_ = 0;
    return row;
}

Value PackedCell::value() const {
    switch (kind) {
        case Kind::Text: return std::string(text);
        case Kind::Float: return number;
        // The encoded view starts with the tag, so the stamp begins at offset 1.
        case Kind::Stamp: return getStamp(encoded, 1);
        case Kind::Null: break;
    }
    return {};
}

// The text and encoded views point into the row's storage, which must outlive the cells. On false,
// cells still holds those split before the break.
bool splitPackedRow(std::string_view row, std::vector<PackedCell>& cells) {
    cells.clear();
    std::size_t pos = 0;
    while (pos < row.size()) {
        PackedCell cell;
        const std::size_t start = pos;
        switch (static_cast<unsigned char>(row[pos++])) {
            case Text: {
                std::size_t n = 0;
                int shift = 0;
                for (;;) {
                    // At most nine length bytes are taken, giving 63 bits; a tenth would shift
                    // beyond what a 64-bit size can hold.
                    if (pos >= row.size() || shift > 56) return false;
                    const auto byte = static_cast<unsigned char>(row[pos++]);
                    n |= static_cast<std::size_t>(byte & 0x7F) << shift;
                    if (!(byte & 0x80)) break;
                    shift += 7;
                }
                // Compared with the bytes left rather than as pos + n, which could overflow for a
                // huge length.
                if (n > row.size() - pos) return false;
                cell.kind = PackedCell::Kind::Text;
                cell.text = row.substr(pos, n);
                pos += n;
                break;
            }
            case Float:
                if (row.size() - pos < sizeof(double)) return false;
                cell.kind = PackedCell::Kind::Float;
                std::memcpy(&cell.number, row.data() + pos, sizeof(double));
                pos += sizeof(double);
                break;
            case Stamp:
                if (row.size() - pos < kStampBytes) return false;
                cell.kind = PackedCell::Kind::Stamp;
                pos += kStampBytes;
                break;
            // A null is its tag alone; an unknown tag is likewise taken as a one-byte null, as
            // read and skip do.
            default: break;
        }
        cell.encoded = row.substr(start, pos - start);
        cells.push_back(cell);
    }
    return true;
}

PackedRow packRow(const std::vector<const Value*>& values) {
    static const Value null;
    std::size_t size = 0;
    for (const Value* p : values) {
        const Value& v = p ? *p : null;
        // An estimate to avoid regrowth: the 3 covers the tag and two length bytes, enough for
        // texts up to 16383 bytes. Longer ones may just make the string grow.
        if (auto s = std::get_if<std::string>(&v)) size += s->size() + 3;
        else size += 1 + kStampBytes;
    }
    PackedRow out;
    out.reserve(size);
    for (const Value* p : values) {
        const Value& v = p ? *p : null;
        if (auto s = std::get_if<std::string>(&v)) {
            out += static_cast<char>(Text);
            putLength(out, s->size());
            out += *s;
        } else if (auto d = std::get_if<double>(&v)) {
            out += static_cast<char>(Float);
            out.append(reinterpret_cast<const char*>(d), sizeof *d);
        } else if (auto t = std::get_if<DateTime>(&v)) {
            out += static_cast<char>(Stamp);
            putStamp(out, *t);
        } else {
            out += static_cast<char>(Null);
        }
    }
    // The estimate is generous for other cells: a null reserves 10 bytes and uses 1.
    out.shrink_to_fit();
    return out;
}

PackedRow packRow(const std::vector<Value>& values) {
    // The pointers refer to the caller's vector and are used only during this call.
    std::vector<const Value*> refs;
    refs.reserve(values.size());
    for (const auto& v : values) refs.push_back(&v);
    return packRow(refs);
}

std::vector<Value> unpackRow(const PackedRow& row, std::size_t fieldCount) {
    std::vector<Value> values;
    values.reserve(fieldCount);
    std::size_t pos = 0;
    while (values.size() < fieldCount && pos < row.size()) values.push_back(read(row, pos));
    // A row with fewer cells than fieldCount is filled up with nulls; surplus cells were left
    // unread.
    values.resize(fieldCount);
    return values;
}

Value unpackField(const PackedRow& row, std::size_t index) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < index; ++i) {
        // An index past the last cell gives null, matching the padding in unpackRow.
        if (pos >= row.size()) return {};
        skip(row, pos);
    }
    if (pos >= row.size()) return {};
    return read(row, pos);
}

}  // namespace pedweb::data
