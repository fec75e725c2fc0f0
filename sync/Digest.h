#pragma once
// Hashes, signatures and encodings the connector needs, over OpenSSL.
#include <string>
#include <string_view>

namespace pedweb::sync {

// SHA-256 of the text, as 64 lowercase hexadecimal digits.
std::string sha256Hex(std::string_view text);
// HMAC-SHA256 of the message under the key, raw bytes.
std::string hmacSha256(std::string_view key, std::string_view message);
std::string base64(std::string_view bytes);
// Random hexadecimal text of 2 * bytes digits.
std::string randomHex(std::size_t bytes);
// Percent-encoding of everything but the unreserved characters (RFC 3986).
std::string percentEncode(std::string_view text);

}  // namespace pedweb::sync
