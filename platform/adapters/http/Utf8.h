#pragma once
// Private to this adapter: one fast pass over a whole buffer replaces the
// JSON library's check of every character.
#include <string_view>

namespace pedweb::http::detail {

bool validUtf8(std::string_view text);

}  // namespace pedweb::http::detail
