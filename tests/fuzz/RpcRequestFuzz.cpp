// A request body as it reaches the server: parsed, and each call answered
// with an error and an empty success envelope. Nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/adapters/http/JsonRpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pedweb;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const http::RpcBody parsed = http::parseRequestBody(body);
    if (parsed.failure) {
        http::encodeFailure("null", *parsed.failure);
        return 0;
    }
    for (const auto& call : parsed.calls) {
        if (!call.id.empty()) {
            http::encodeFailure(call.id, call.invalid.value_or(http::RpcFailure{1, call.method, {}}));
            http::encodeSuccess(call.id, {});
        }
    }
    return 0;
}
