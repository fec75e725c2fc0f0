#pragma once
// Private to this adapter: one fast pass over a whole buffer replaces the
// JSON library's check of every character.
#include <string_view>

namespace pedweb::http::detail {

bool validUtf8(std::string_view text);

// True when a text decoded from a valid JSON body holds a surrogate: the
// body's own bytes were valid, so only a \u escape of a lone surrogate
// ("\udc80") can have put one there (as the bytes ED A0..BF ..).
bool holdsSurrogate(std::string_view decoded);

// The message for a text refused for holding one.
inline constexpr const char* kSurrogateText =
    "texto com um caractere substituto isolado (\\uD800 a \\uDFFF), que não é UTF-8 válido.";

}  // namespace pedweb::http::detail
