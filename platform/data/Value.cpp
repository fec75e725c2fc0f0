/*
 * Turns field types and values into text and back, and checks, reads, writes and takes date-times.
 * DateTime::fromIso gathers the digits first and leaves the range checks to valid(), while now()
 * goes through fromCalendar and adds the milliseconds itself. Only now() keeps state between
 * calls, one cached second per thread.
 */
#include "Value.h"

#include <cmath>
#include <ctime>

#include "TextFormat.h"

namespace pedweb::data {

std::string_view fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Text: return "text";
        case FieldType::Float: return "float";
        case FieldType::DateTime: return "datetime";
    }
    // Reached only by a value outside the enumeration. The three names above must match those in
    // parseFieldType for a round trip.
    return "text";
}

std::optional<FieldType> parseFieldType(std::string_view name) {
    if (name == "text") return FieldType::Text;
    if (name == "float") return FieldType::Float;
    if (name == "datetime") return FieldType::DateTime;
    return std::nullopt;
}

namespace {

// 2000 is a leap year, 1900 is not: it divides by 100 but not by 400.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; valid() tests the month first and && stops there.
int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads exactly n digits at text[pos]; -1 when they are not there.
int readDigits(std::string_view text, std::size_t pos, std::size_t n) {
    if (pos + n > text.size()) return -1;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

// The order matters: year and month are checked before daysInMonth uses them.
bool DateTime::valid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
}

std::string DateTime::toIso() const {
    char buf[80];
    char* at = putDigits(buf, year, 4);
    *at++ = '-';
    at = putDigits(at, month, 2);
    *at++ = '-';
    at = putDigits(at, day, 2);
    *at++ = 'T';
    at = putDigits(at, hour, 2);
    *at++ = ':';
    at = putDigits(at, minute, 2);
    *at++ = ':';
    at = putDigits(at, second, 2);
    // Zero milliseconds are left out; 7 is written as ".007", the three digits fromIso expects.
    if (millisecond) {
        *at++ = '.';
        at = putDigits(at, millisecond, 3);
    }
    return std::string(buf, at);
}

std::optional<DateTime> DateTime::fromIso(std::string_view text) {
    DateTime d;
    // A failed read stores -1, which valid() refuses at the end, so the reads need no checks of
    // their own.
    d.year = readDigits(text, 0, 4);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    d.month = readDigits(text, 5, 2);
    d.day = readDigits(text, 8, 2);
    d.hour = d.minute = d.second = d.millisecond = 0;
    // The only lengths that pass are 10, 19 and 23. "2024-02-30" has the right shape but fails in
    // valid(), as that February has 29 days.
    if (text.size() > 10) {
        if ((text[10] != 'T' && text[10] != ' ') || text.size() < 19 || text[13] != ':' ||
            text[16] != ':')
            return std::nullopt;
        d.hour = readDigits(text, 11, 2);
        d.minute = readDigits(text, 14, 2);
        d.second = readDigits(text, 17, 2);
        if (text.size() > 19) {
            if (text.size() != 23 || text[19] != '.') return std::nullopt;
            d.millisecond = readDigits(text, 20, 3);
        }
    }
    if (!d.valid()) return std::nullopt;
    return d;
}

DateTime DateTime::fromCalendar(const std::tm& t) {
    DateTime d;
    // std::tm counts years from 1900 and months from 0: 124 and 1 become 2024 and 2. Milliseconds
    // stay 0.
    d.year = t.tm_year + 1900;
    d.month = t.tm_mon + 1;
    d.day = t.tm_mday;
    d.hour = t.tm_hour;
    d.minute = t.tm_min;
    d.second = t.tm_sec;
    return d;
}

DateTime DateTime::now() {
    // The calendar fields are worked out once a second per thread: the
    // C library's time zone conversion behind them takes a process-wide
    // lock, which every call of a busy server would otherwise queue on.
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    // -1 differs from the current clock second, so a thread's first call does the conversion.
    thread_local time_t second = -1;
    thread_local DateTime calendar;
    if (clock.tv_sec != second) {
        std::tm local{};
        localtime_r(&clock.tv_sec, &local);
        calendar = fromCalendar(local);
        second = clock.tv_sec;
    }
    DateTime d = calendar;
    // Taken from the clock on each call, outside the cache: 987654321 ns gives 987.
    d.millisecond = static_cast<int>(clock.tv_nsec / 1000000);
    return d;
}

// Null matches none of the tests and reaches the last return.
std::string valueToString(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto d = std::get_if<double>(&v)) return formatPlainFloat(*d);
    if (auto t = std::get_if<DateTime>(&v)) return formatDateTime(*t, {});
    return {};
}

}  // namespace pedweb::data
