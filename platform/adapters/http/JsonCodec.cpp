#include "JsonCodec.h"

#include "RapidJson.h"

namespace pedweb::http {
namespace {

rapidjson::Document parse(std::string_view json) {
    detail::requireUtf8(json, "JSON");
    rapidjson::Document doc;
    const auto outcome = detail::parseBounded(doc, json);
    if (outcome.failed()) throw CodecError(detail::parseErrorText(outcome));
    return doc;
}

}  // namespace

std::string encodePacket(const data::DataPacket& packet) {
    rapidjson::StringBuffer buffer;
    detail::Writer writer(buffer);
    detail::writePacket(writer, packet);
    return detail::take(buffer);
}

data::DataPacket decodePacket(std::string_view json) {
    return detail::readPacket(parse(json));
}

std::string encodeDelta(const data::Delta& delta) {
    rapidjson::StringBuffer buffer;
    detail::Writer writer(buffer);
    detail::writeDelta(writer, delta);
    return detail::take(buffer);
}

data::Delta decodeDelta(std::string_view json) {
    return detail::readDelta(parse(json));
}

}  // namespace pedweb::http
