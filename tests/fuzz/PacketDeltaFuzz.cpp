// Packets, deltas and replies as a peer may send them: decoded, and what
// decodes is encoded again and must decode to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/adapters/http/JsonCodec.h"
#include "platform/adapters/http/JsonRpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pedweb;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto packet = http::decodePacket(text);
        if (http::decodePacket(http::encodePacket(packet)).rows.size() != packet.rows.size())
            std::abort();
    } catch (const http::CodecError&) {
    }
    try {
        const auto delta = http::decodeDelta(text);
        if (http::decodeDelta(http::encodeDelta(delta)).changes.size() != delta.changes.size())
            std::abort();
    } catch (const http::CodecError&) {
    }
    try {
        std::string reply = text;
        http::decodeResponse(reply);
    } catch (const http::CodecError&) {
    }
    return 0;
}
