#pragma once
// A column of a reply: its name, its type and, for a text, its size. The
// layouts of the replies are lists of these, declared once in Replies.h.
#include <cstddef>
#include <span>
#include <string_view>

namespace pedweb::protocol {

// The types a packet column can have; the data sets' fields use the same.
enum class ColumnType { Text, Float, DateTime };

struct Column {
    std::string_view name;
    ColumnType type = ColumnType::Text;
    int size = 0;  // maximum characters of a text; 0 otherwise
};

constexpr Column text(std::string_view name, int size) {
    return {name, ColumnType::Text, size};
}
constexpr Column number(std::string_view name) {
    return {name, ColumnType::Float, 0};
}
constexpr Column dateTime(std::string_view name) {
    return {name, ColumnType::DateTime, 0};
}

// A reply's columns, in the order of its rows.
using Layout = std::span<const Column>;

// Whether the layout has a column of that name (exact spelling).
constexpr bool hasColumn(Layout layout, std::string_view name) {
    for (const Column& column : layout)
        if (column.name == name) return true;
    return false;
}

// The position of a column in a layout. Used in a constant expression, an
// unknown name stops the build; at run time it throws.
struct UnknownColumn {
    std::string_view name;
};
constexpr std::size_t columnPosition(Layout layout, std::string_view name) {
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].name == name) return i;
    throw UnknownColumn{name};
}

}  // namespace pedweb::protocol
