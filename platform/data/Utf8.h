#pragma once
// UTF-8, the one encoding of every text in this system: its length in
// characters, what well-formed UTF-8 is, code points and back, and cutting a
// text without splitting a character. Every layer uses these.
#include <cstddef>
#include <string>
#include <string_view>

namespace pedweb::data {

// Number of characters of a UTF-8 text: continuation bytes not counted.
std::size_t utf8Length(std::string_view text);

// True when the text is well-formed UTF-8: no overlong form, no surrogate
// (D800–DFFF, which JSON's \u escapes can spell but UTF-8 never carries),
// nothing past U+10FFFF.
bool validUtf8(std::string_view text);

// The text with each ill-formed sequence replaced by U+FFFD, as a reader
// shows text it cannot trust; a valid text comes back unchanged.
std::string repairUtf8(std::string_view text);

// Code points and back: the user types characters, not bytes. Decoding
// throws std::invalid_argument on a malformed sequence.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(char32_t c);
std::string encodeUtf8(std::u32string_view text);

// True when a text decoded from a valid JSON body holds a surrogate: the
// body's own bytes were valid, so only a \u escape of a lone surrogate
// ("\udc80") can have put one there (as the bytes ED A0..BF ..).
bool holdsSurrogate(std::string_view decoded);
// The message for a text refused for holding one.
inline constexpr const char* kSurrogateText =
    "texto com um caractere substituto isolado (\\uD800 a \\uDFFF), que não é UTF-8 válido.";

// The text cut to at most `characters` characters.
std::string truncateUtf8(std::string_view text, std::size_t characters);
// The text cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string clipUtf8(const std::string& text, std::size_t bytes);

}  // namespace pedweb::data
