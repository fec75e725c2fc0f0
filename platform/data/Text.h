#pragma once
// The small text rules every layer shares: names compared without regard
// to case and texts folded for a search. The UTF-8 rules are in Utf8.h,
// included here for the many callers that use both.
#include <cstddef>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace pedweb::data {

// True when a and b differ at most in the case of their ASCII letters
// (field, component, key and message names).
bool equalsNoCase(std::string_view a, std::string_view b);

// A text as a search compares it: letters in lower case and without their
// accents ("João" and "JOAO" both give "joao"); other characters as they
// are. What people type into a filter finds what the list shows, whichever
// way either was written.
std::string foldForSearch(std::string_view text);

}  // namespace pedweb::data
