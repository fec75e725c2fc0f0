#pragma once
// UTF-8 to code points and back: the user types characters, not bytes.
#include <string>
#include <string_view>

namespace pedweb::ui {

// Throws std::invalid_argument on a malformed sequence.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(char32_t c);
std::string encodeUtf8(std::u32string_view text);

}  // namespace pedweb::ui
