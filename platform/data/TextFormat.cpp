/*
 * Turns numbers and dates into Brazilian-style text and reads such text back, without using the
 * locale. Numbers get a decimal comma and, if the format asks, dots between thousands; dates are
 * written day first from a pattern. The format functions always return a text, while the parse
 * functions return nullopt for input they cannot read in full, leaving the error message to the
 * caller.
 */
#include "TextFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pedweb::data {

std::string formatPlainFloat(double v) {
    char buf[40];
    // Without a precision, to_chars gives the shortest text that reads back as the same double:
    // 0.1 becomes "0,1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s = ec == std::errc{} ? std::string(buf, end) : std::to_string(v);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string formatFloat(double v, std::string_view format) {
    if (format.empty()) return formatPlainFloat(v);
    // The format uses '.' for the decimal point and ',' for grouping, the reverse of the output.
    // After the point '0' is a fixed decimal and '#' an optional one, so "#,##0.00" shows 1234.5
    // as "1.234,50".
    auto point = format.find('.');
    bool grouping = format.substr(0, point).find(',') != std::string_view::npos;
    int maxDecimals = 0, minDecimals = 0;
    if (point != std::string_view::npos) {
        for (char c : format.substr(point + 1)) {
            if (c == '0') ++minDecimals, ++maxDecimals;
            else if (c == '#') ++maxDecimals;
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, std::fabs(v));
    std::string digits = buf;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string frac = maxDecimals ? digits.substr(digits.find('.') + 1) : "";
    while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0') frac.pop_back();
    std::string out;
    if (grouping) {
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            out += intPart[i];
            int left = n - i - 1;
            if (left > 0 && left % 3 == 0) out += '.';
        }
    } else {
        out = intPart;
    }
    if (!frac.empty()) out += "," + frac;
    // A negative value that rounds to zero loses its sign: -0.001 with two decimals is "0,00".
    bool zero = out.find_first_not_of("0.,") == std::string::npos;
    if (v < 0 && !zero) out.insert(out.begin(), '-');
    return out;
}

std::optional<double> parseFloat(std::string_view text) {
    std::string s;
    bool hasComma = text.find(',') != std::string_view::npos;
    for (char c : text) {
        if (c == ' ') continue;
        // Dots are dropped only when a comma is present: "1.234,5" is 1234.5, but "1.234" is
        // 1.234.
        if (hasComma && c == '.') continue;  // thousands separator
        s += c == ',' ? '.' : c;
    }
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses leftovers such as the "kg" of "12kg", and the words "inf" and "nan", which
    // from_chars accepts.
    if (ec != std::errc{} || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Writes no terminator and returns the end. The sign uses up one place, so -5 at width 4 gives
// "-005"; a number wider than width is not cut. INT_MIN has no positive counterpart and is written
// with the digits of INT_MAX.
char* putDigits(char* out, int v, int width) {
    if (v < 0) {
        *out++ = '-';
        return putDigits(out, v == INT_MIN ? INT_MAX : -v, width - 1);
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = n; i < width; ++i) *out++ = '0';
    while (n) *out++ = digits[--n];
    return out;
}

std::string formatDateTime(const DateTime& d, std::string_view format) {
    // Midnight counts as no time, so only the date is shown; milliseconds play no part in the
    // choice.
    if (format.empty())
        format = (d.hour || d.minute || d.second) ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy";
    std::string out;
    auto put = [&out](int v, int width) {
        char buf[12];
        out.append(buf, putDigits(buf, v, width));
    };
    for (std::size_t i = 0; i < format.size();) {
        auto at = [&](std::string_view tok) { return format.substr(i, tok.size()) == tok; };
        // Tested before "yy", which would otherwise match twice. Minutes are "nn", since "mm" is
        // the month.
        if (at("yyyy")) put(d.year, 4), i += 4;
        else if (at("yy")) put(d.year % 100, 2), i += 2;
        else if (at("dd")) put(d.day, 2), i += 2;
        else if (at("mm")) put(d.month, 2), i += 2;
        else if (at("hh")) put(d.hour, 2), i += 2;
        else if (at("nn")) put(d.minute, 2), i += 2;
        else if (at("ss")) put(d.second, 2), i += 2;
        else if (at("zzz")) put(d.millisecond, 3), i += 3;
        else out += format[i++];
    }
    return out;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    if (auto iso = DateTime::fromIso(text)) return iso;
    int vals[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < 6) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        int v = 0, digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0'), ++digits;
        if (digits > 4) return std::nullopt;
        vals[count++] = v;
        if (i < text.size()) {
            char sep = text[i];
            // The count of numbers read so far decides the separator: "5/3/24 14:07" needs '/'
            // after one and two, a space after three and ':' after four.
            bool ok = (count < 3 && sep == '/') || (count == 3 && sep == ' ') ||
                      (count > 3 && sep == ':');
            if (!ok) return std::nullopt;
            ++i;
        }
    }
    // Accepts a date alone, or with hours and minutes, or with seconds too; an hour by itself
    // makes four numbers and is refused.
    if (i != text.size() || (count != 3 && count != 5 && count != 6)) return std::nullopt;
    DateTime d;
    d.day = vals[0];
    d.month = vals[1];
    // Years 0 to 99 fall in 2000 to 2099, so 24 is 2024 and 99 is 2099.
    d.year = vals[2] < 100 ? 2000 + vals[2] : vals[2];
    d.hour = vals[3];
    d.minute = vals[4];
    d.second = vals[5];
    d.millisecond = 0;
    if (!d.valid()) return std::nullopt;
    return d;
}

}  // namespace pedweb::data
