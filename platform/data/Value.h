#pragma once
// Field values: null, text, floating point or local date-time.
#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/Columns.h"

namespace pedweb::data {

// A field has the types a packet column can have.
using FieldType = protocol::ColumnType;

std::string_view fieldTypeName(FieldType type);  // "text", "float", "datetime"
std::optional<FieldType> parseFieldType(std::string_view name);

// Local date and time to the millisecond, without time zone.
struct DateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    // "YYYY-MM-DDTHH:MM:SS" with ".mmm" when there are milliseconds.
    std::string toIso() const;
    // Accepts "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" and "...SS.mmm" (a blank
    // may stand for the 'T'); nullopt when the text is not a valid date-time.
    static std::optional<DateTime> fromIso(std::string_view text);
    static DateTime now();
    // The calendar fields of a broken-down time (localtime_r, gmtime_r).
    static DateTime fromCalendar(const std::tm& t);
    bool valid() const;

    auto operator<=>(const DateTime&) const = default;
};

using Value = std::variant<std::monostate, std::string, double, DateTime>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Text form of a value for messages and logs ("" for null).
std::string valueToString(const Value& v);

}  // namespace pedweb::data
