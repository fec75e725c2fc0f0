#pragma once
// Private to this adapter: packet and delta codecs over rapidjson, shared by
// the codec and the JSON-RPC envelopes.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "JsonCodec.h"

namespace pedweb::http::detail {

using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                 rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;

// Strict reading: UTF-8 checked, numbers at full precision.
inline constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

void writeText(Writer& w, std::string_view text);
void writeValue(Writer& w, const data::Value& value);
void writePacket(Writer& w, const data::DataPacket& packet);
void writeDelta(Writer& w, const data::Delta& delta);

data::DataPacket readPacket(const rapidjson::Value& json);
data::Delta readDelta(const rapidjson::Value& json);

// Parse error text for a document that failed to parse.
std::string parseErrorText(const rapidjson::Document& doc);

inline std::string take(const rapidjson::StringBuffer& buffer) {
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace pedweb::http::detail
