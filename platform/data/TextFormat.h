#pragma once
// Brazilian text forms of numbers and dates: comma as decimal separator,
// dot as thousands separator, day/month/year.
#include <optional>
#include <string>
#include <string_view>

#include "Value.h"

namespace pedweb::data {

// Shortest exact form, decimal comma: 2.5 -> "2,5", 3 -> "3".
std::string formatPlainFloat(double v);
// Display formats of the form "#,##0.00", "0.000", "0": digits after the
// point ('0' always shown, '#' when not zero), grouping when a comma
// stands before the point.
std::string formatFloat(double v, std::string_view format);
// Accepts "1.234,56", "1234,56", "1234.56", "-3"; nullopt otherwise.
std::optional<double> parseFloat(std::string_view text);

// Writes `v` with at least `width` digits, zeros in front, at `out` (room
// for 12 characters); returns the end. Dates of every row of a large read
// go through here, so it is plain digit arithmetic, no format parsing.
char* putDigits(char* out, int v, int width);

// Formats with the tokens dd, mm, yyyy, yy, hh, nn, ss, zzz; other
// characters are copied. An empty format gives "dd/mm/yyyy hh:nn:ss", or
// "dd/mm/yyyy" at midnight.
std::string formatDateTime(const DateTime& d, std::string_view format);
// Accepts "dd/mm/yyyy", "dd/mm/yyyy hh:nn[:ss]" and the ISO forms.
std::optional<DateTime> parseDateTime(std::string_view text);

}  // namespace pedweb::data
