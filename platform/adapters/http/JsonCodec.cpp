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
    detail::PieceSink sink;
    detail::Writer writer(sink);
    detail::writePacket(writer, packet);
    return sink.finish().str();
}

data::DataPacket decodePacket(std::string_view json) {
    return detail::readPacket(parse(json));
}

std::string encodeDelta(const data::Delta& delta) {
    detail::PieceSink sink;
    detail::Writer writer(sink);
    detail::writeDelta(writer, delta);
    return sink.finish().str();
}

data::Delta decodeDelta(std::string_view json) {
    return detail::readDelta(parse(json));
}

}  // namespace pedweb::http
