// Fuzz target: the connector's decoding of a shop's answers. Each either
// decodes or is refused with a CodecError; what decodes holds only valid
// UTF-8 (it serializes without error) and nothing deeper than the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "adapters/http/JsonCodec.h"
#include "adapters/http/OutsideJson.h"

namespace {

std::size_t depthOf(const nlohmann::json& value) {
    std::size_t deepest = 0;
    if (value.is_structured())
        for (const auto& child : value) deepest = std::max(deepest, depthOf(child));
    return value.is_structured() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto decoded = pedweb::http::parseOutsideJson(text);
        if (depthOf(decoded.value) > 64) std::abort();
        (void)decoded.value.dump();  // throws on invalid UTF-8: a fault here
        for (const auto& dropped : decoded.dropped)
            if (!decoded.value.is_array() || !decoded.value.at(dropped.index).is_null()) std::abort();
    } catch (const pedweb::http::CodecError&) {
    }
    return 0;
}
