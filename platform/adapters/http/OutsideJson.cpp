/*
 * Parses JSON with the bounded parser and copies it into an nlohmann document, checking each
 * string and key on the way. Bad text is thrown as BadText from any depth of convert and caught in
 * parseOutsideJson. There it refuses the whole document, or, when the top level is a list, costs
 * only the element that holds it.
 */
#include "OutsideJson.h"

#include "JsonCodec.h"
#include "RapidJson.h"
#include "data/Text.h"

namespace pedweb::http {
namespace {

using nlohmann::json;

// Kept apart from CodecError so that the caller can decide between refusing the document and
// dropping one element.
struct BadText {
    std::string why;
};

std::string checkedText(const rapidjson::Value& v) {
    std::string text(v.GetString(), v.GetStringLength());
    if (!data::validUtf8(text))
        throw BadText{"texto que não é UTF-8 válido (bytes inválidos ou um caractere substituto "
                      "isolado, \\uD800 a \\uDFFF)"};
    return text;
}

// The parse bounded the depth, so this recursion is bounded too.
json convert(const rapidjson::Value& v) {
    switch (v.GetType()) {
        case rapidjson::kNullType:
            return nullptr;
        case rapidjson::kFalseType:
            return false;
        case rapidjson::kTrueType:
            return true;
        case rapidjson::kStringType:
            return checkedText(v);
        case rapidjson::kNumberType:
            // The order keeps integers exact: signed first, then unsigned for values such as
            // 9223372036854775808, which is one past the signed range. Only the rest becomes
            // double.
            if (v.IsInt64()) return v.GetInt64();
            if (v.IsUint64()) return v.GetUint64();
            return v.GetDouble();
        case rapidjson::kArrayType: {
            // Created explicitly as a list, so that an empty one stays [] and does not become
            // null.
            json out = json::array();
            for (const auto& e : v.GetArray()) out.push_back(convert(e));
            return out;
        }
        case rapidjson::kObjectType: {
            json out = json::object();
            // When a key is repeated, the last value replaces the earlier ones.
            for (const auto& m : v.GetObject()) out[checkedText(m.name)] = convert(m.value);
            return out;
        }
    }
    return nullptr;
}

std::string idOf(const rapidjson::Value& element) {
    if (!element.IsObject()) return "";
    const auto id = element.FindMember("id");
    if (id == element.MemberEnd()) return "";
    if (id->value.IsInt64()) return std::to_string(id->value.GetInt64());
    if (id->value.IsUint64()) return std::to_string(id->value.GetUint64());
    if (id->value.IsString()) {
        // Keeps at most 40 bytes. The check comes after the cut because the cut can split a
        // character.
        std::string text(id->value.GetString(), std::min<rapidjson::SizeType>(id->value.GetStringLength(), 40));
        if (data::validUtf8(text)) return text;
    }
    return "";
}

}  // namespace

OutsideJson parseOutsideJson(std::string_view text) {
    rapidjson::Document doc;
    const auto parsed = detail::parseBoundedKeepingHugeNumbers(doc, text);
    if (parsed.failed()) throw CodecError(detail::parseErrorText(parsed));
    OutsideJson out;
    if (!doc.IsArray()) {
        try {
            out.value = convert(doc);
        } catch (const BadText& bad) {
            throw CodecError(bad.why + ".");
        }
        return out;
    }
    out.value = json::array();
    std::size_t index = 0;
    for (const auto& element : doc.GetArray()) {
        try {
            out.value.push_back(convert(element));
        } catch (const BadText& bad) {
            // The null holds the element's place, so later elements keep their positions and the
            // recorded index, counted from 0, matches both lists.
            out.value.push_back(nullptr);
            out.dropped.push_back({index, idOf(element), bad.why});
        }
        ++index;
    }
    return out;
}

}  // namespace pedweb::http
