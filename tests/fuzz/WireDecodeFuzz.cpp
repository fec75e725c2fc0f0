// Fuzz target: the wire decoders of data packets, deltas and JSON-RPC
// replies. Each either decodes or refuses with a CodecError; whatever
// decodes encodes to a form that decodes to the same encoding again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adapters/http/JsonCodec.h"
#include "adapters/http/JsonRpc.h"

namespace {

using namespace pedweb;

template <typename Decode, typename Encode>
void roundTrip(std::string_view json, Decode decode, Encode encode) {
    std::string first;
    try {
        first = encode(decode(json));
    } catch (const http::CodecError&) {
        return;  // refused: fine, as long as it is refused cleanly
    }
    // The encoder's own output must be accepted, and be a fixed point.
    if (encode(decode(first)) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    roundTrip(json, http::decodePacket, http::encodePacket);
    roundTrip(json, http::decodeDelta, http::encodeDelta);
    try {
        std::string body(json);  // the reply decoder parses in place
        http::decodeResponse(body);
    } catch (const http::CodecError&) {
    }
    return 0;
}
