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

// Deepest nesting of arrays and objects accepted: far more than any
// request, reply, packet or delta needs, far less than exhausts a stack.
inline constexpr unsigned kMaxDepth = 64;

struct ParseOutcome {
    rapidjson::ParseResult result;
    bool tooDeep = false;  // stopped at a container deeper than kMaxDepth
    bool failed() const { return result.IsError(); }
};

// Parses into `doc`, refusing nesting deeper than kMaxDepth; numbers are
// read exactly (integers as integers, others correctly rounded). With
// `numericIds`, one entry per call (the document, or each element of a
// top-level array): the source text of its "id" when that is a number.
ParseOutcome parseBounded(rapidjson::Document& doc, std::string_view text,
                          std::vector<std::string>* numericIds = nullptr);
// The same over a NUL-terminated buffer that strings are left in.
ParseOutcome parseBoundedInsitu(rapidjson::Document& doc, char* text);
std::string parseErrorText(const ParseOutcome& outcome);

void writeText(Writer& w, std::string_view text);
void writeValue(Writer& w, const data::Value& value);
void writeFields(Writer& w, const std::vector<data::PacketColumn>& fields);
void writePacket(Writer& w, const data::DataPacket& packet);
void writeDelta(Writer& w, const data::Delta& delta);

data::DataPacket readPacket(const rapidjson::Value& json);
data::Delta readDelta(const rapidjson::Value& json);


// The text written, refused when a value was not valid UTF-8.
std::string take(const rapidjson::StringBuffer& buffer);
// Refuses input that is not valid UTF-8 before it is parsed.
void requireUtf8(std::string_view text, const char* what);

}  // namespace pedweb::http::detail
