#pragma once
// JSON-RPC 2.0 envelopes: requests, results and errors, single or batched.
// Callers see typed values only; the JSON library stays inside this adapter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "JsonText.h"
#include "data/DataPacket.h"

namespace pedweb::http {

// A positional argument: a value (text, number, null) or a delta.
using RpcParam = std::variant<data::Value, data::Delta>;

struct RpcResult {
    std::optional<data::DataPacket> packet;          // reads
    std::optional<JsonText> packetJson;              // reads, the packet already encoded
    std::optional<std::int64_t> applied;             // writes and commands
    std::vector<std::pair<std::string, std::int64_t>> counts;  // a command's named counts
    std::vector<std::pair<int, std::string>> byref;  // values left in by-reference arguments
};

struct RpcFailure {
    int code = 0;
    std::string message;
    std::string dataJson;  // the error's "data" member as JSON text; empty when absent
};

// One call of a request body. `id` is the request's id as JSON text
// ("17", "\"a\"", "null"), empty for a notification, which gets no reply.
struct RpcCall {
    std::string id;
    std::string method;
    std::vector<RpcParam> params;
    std::optional<RpcFailure> invalid;  // set when the entry itself is not a valid call
};

struct RpcBody {
    bool batch = false;
    std::vector<RpcCall> calls;
    std::optional<RpcFailure> failure;  // the whole body is unusable (parse error, empty batch)
};

RpcBody parseRequestBody(std::string_view body);

std::string encodeRequest(std::int64_t id, std::string_view method,
                          const std::vector<RpcParam>& params);
// A read's packet is taken over, not copied: the reply is its envelope's
// pieces around the packet's.
JsonText encodeSuccess(std::string_view id, RpcResult result);
std::string encodeFailure(std::string_view id, const RpcFailure& failure);
// A read's reply in three parts, for a packet sent while it is written:
// the head up to the packet, the packet's own text, then the tail.
std::string successHead(std::string_view id);
std::string successTail();
// The replies of a batch as one array ("" when every call was a notification).
JsonText joinBatch(std::vector<JsonText> replies);

// A decoded reply: the result, or the failure the server reported.
struct RpcResponse {
    std::string id;
    std::variant<RpcResult, RpcFailure> outcome;
};
// Parses a reply body; `body` is used as scratch space and left altered.
// Throws CodecError when the body is not a JSON-RPC 2.0 reply. With
// `packRows`, a read's rows are packed straight from the text
// (DataPacket::packedRows, as a data set holds them): no document of the
// rows and no string per value.
RpcResponse decodeResponse(std::string& body, bool packRows = false);

}  // namespace pedweb::http
