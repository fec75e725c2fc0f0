#pragma once
// The small text rules every layer shares: names compared without regard
// to case, the length of a UTF-8 text in characters, and what well-formed
// UTF-8 is.
#include <cstddef>
#include <string>
#include <string_view>

namespace pedweb::data {

// True when a and b differ at most in the case of their ASCII letters
// (field, component, key and message names).
bool equalsNoCase(std::string_view a, std::string_view b);

// Number of characters of a UTF-8 text: continuation bytes not counted.
std::size_t utf8Length(std::string_view text);

// True when the text is well-formed UTF-8: no overlong form, no surrogate
// (D800–DFFF, which JSON's \u escapes can spell but UTF-8 never carries),
// nothing past U+10FFFF.
bool validUtf8(std::string_view text);

// The text with each ill-formed sequence replaced by U+FFFD, as a reader
// shows text it cannot trust; a valid text comes back unchanged.
std::string repairUtf8(std::string_view text);

}  // namespace pedweb::data

namespace pedweb::data {

// A text as a search compares it: letters in lower case and without their
// accents ("João" and "JOAO" both give "joao"); other characters as they
// are. What people type into a filter finds what the list shows, whichever
// way either was written.
std::string foldForSearch(std::string_view text);

}  // namespace pedweb::data
