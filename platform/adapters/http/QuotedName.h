#pragma once
// A name from the wire (a method, a field) as an error text quotes it: cut
// to a bound at a character boundary, so that a reply never echoes a huge
// name whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace pedweb::http {

constexpr std::size_t kMaxQuotedName = 64;  // bytes kept of a quoted name

std::string quotedName(std::string_view name);

}  // namespace pedweb::http
