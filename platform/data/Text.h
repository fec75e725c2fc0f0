#pragma once
// The small text rules every layer shares: names compared without regard
// to case, and the length of a UTF-8 text in characters.
#include <cstddef>
#include <string_view>

namespace pedweb::data {

// True when a and b differ at most in the case of their ASCII letters
// (field, component, key and message names).
bool equalsNoCase(std::string_view a, std::string_view b);

// Number of characters of a UTF-8 text: continuation bytes not counted.
std::size_t utf8Length(std::string_view text);

}  // namespace pedweb::data
