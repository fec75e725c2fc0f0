/*
 * Converts nullable store columns to C++ values and back, and does arithmetic on UTC date text.
 * Null reads as "" or nullopt; textOrNull reverses this for writing, so empty text is stored as
 * null.
 */
#include "StoreRows.h"

#include <chrono>
#include <ctime>

namespace pedweb::sync {

std::string textAt(const sql::SqlStatement& row, int column) {
    return row.isNull(column) ? std::string() : std::string(row.text(column));
}

std::optional<double> numberAt(const sql::SqlStatement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    const data::Value value = row.value(column);
    if (const auto* number = std::get_if<double>(&value)) return *number;
    // A value not held as a double is parsed from its text; text that is no number counts as
    // absent instead of throwing.
    try {
        return std::stod(std::string(row.text(column)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<data::DateTime> dateAt(const sql::SqlStatement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    const data::Value value = row.value(column);
    if (const auto* when = std::get_if<data::DateTime>(&value)) return *when;
    return data::DateTime::fromIso(row.text(column));
}

data::Value textOrNull(const std::string& text) {
    return text.empty() ? data::Value{} : data::Value(text);
}

namespace {
std::string isoOf(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    return buffer;
}
}  // namespace

std::string utcNowIso() { return isoOf(std::time(nullptr)); }

// Goes through epoch seconds, so day, month and leap-year carries come out right:
// "2024-03-01T00:05:00" moved by -600 gives "2024-02-29T23:55:00". Text that cannot be read as a
// date is returned unchanged.
std::string shiftIso(const std::string& iso, long long seconds) {
    const auto when = data::DateTime::fromIso(iso);
    if (!when) return iso;
    std::tm utc{};
    utc.tm_year = when->year - 1900;
    utc.tm_mon = when->month - 1;
    utc.tm_mday = when->day;
    utc.tm_hour = when->hour;
    utc.tm_min = when->minute;
    utc.tm_sec = when->second;
    return isoOf(timegm(&utc) + seconds);
}

}  // namespace pedweb::sync
