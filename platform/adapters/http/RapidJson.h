#pragma once
// Private to this adapter: packet and delta codecs over rapidjson, shared by
// the codec and the JSON-RPC envelopes.
// Vector instructions scan strings 16 bytes at a time. They may read past the
// end of a buffer within its aligned block, which the address sanitizer
// reports, so sanitized builds go without them.
// (GCC announces the sanitizer with a macro, clang as a feature.)
#if defined(__SANITIZE_ADDRESS__)
#define PEDWEB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEDWEB_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SSE2__) && !defined(PEDWEB_ADDRESS_SANITIZER) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "JsonCodec.h"

namespace pedweb::http::detail {

// UTF-8 is checked once over the whole text (validUtf8), not per character.
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Numbers read at full precision.
inline constexpr unsigned kParseFlags = rapidjson::kParseFullPrecisionFlag;

void writeText(Writer& w, std::string_view text);
void writeValue(Writer& w, const data::Value& value);
void writeFields(Writer& w, const std::vector<data::FieldSpec>& fields);
void writePacket(Writer& w, const data::DataPacket& packet);
void writeDelta(Writer& w, const data::Delta& delta);

data::DataPacket readPacket(const rapidjson::Value& json);
data::Delta readDelta(const rapidjson::Value& json);

// Parse error text for a document that failed to parse.
std::string parseErrorText(const rapidjson::Document& doc);

// The text written, refused when a value was not valid UTF-8.
std::string take(const rapidjson::StringBuffer& buffer);
// Refuses input that is not valid UTF-8 before it is parsed.
void requireUtf8(std::string_view text, const char* what);

}  // namespace pedweb::http::detail
