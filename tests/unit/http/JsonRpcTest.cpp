/*
 * Pins the JSON-RPC 2.0 layer from both ends: requests and replies are encoded to exact text,
 * request bodies are parsed into calls, and replies decode to a result or a failure. Request
 * parsing reports trouble at two levels, in failure for the whole body and in invalid for a single
 * call, while the reply decoder throws CodecError. An id travels as raw JSON text from the parsed
 * call to the encoded reply, and an empty one means that none was sent. Very long and very deep
 * inputs pin the bounds.
 */
#include <gtest/gtest.h>

#include "adapters/http/JsonCodec.h"
#include "adapters/http/JsonRpc.h"
#include "adapters/http/RpcErrors.h"

namespace pedweb::http {
namespace {

TEST(JsonRpc, RequestCarriesPositionalParams) {
    const data::Delta delta{{{"A", data::FieldType::Float, 0}}, {}};
    EXPECT_EQ(encodeRequest(17, "GetCliePedWeb", {data::Value("0001"), data::Value("T")}),
              R"({"jsonrpc":"2.0","id":17,"method":"GetCliePedWeb","params":["0001","T"]})");
    // A delta with a field and no changes is enough to show that an object parameter comes back as
    // a Delta and not as a Value. The numeric id 3 comes back as the text "3".
    const RpcBody body = parseRequestBody(encodeRequest(3, "SetClieWeb", {delta}));
    ASSERT_EQ(body.calls.size(), 1u);
    EXPECT_EQ(body.calls[0].id, "3");
    EXPECT_FALSE(body.calls[0].invalid);
    ASSERT_TRUE(std::holds_alternative<data::Delta>(body.calls[0].params.at(0)));
}

TEST(JsonRpc, RepliesHaveTheWireForm) {
    RpcResult result;
    result.applied = 2;
    // The id is JSON text inserted as it is: its own quotes make "a" a string, and 7 without them
    // stays a number. The data of a failure goes in the same way, so {"change":1} appears as an
    // object.
    EXPECT_EQ(encodeSuccess("\"a\"", result),
              R"({"jsonrpc":"2.0","id":"a","result":{"applied":2}})");
    EXPECT_EQ(
        encodeFailure("7", {rpc::kConflict, "Registro alterado.", R"({"change":1})"}),
        R"({"jsonrpc":"2.0","id":7,"error":{"code":-32010,"message":"Registro alterado.","data":{"change":1}}})");
    EXPECT_EQ(joinBatch({"1", "2"}), "[1,2]");
    // No replies give an empty text and not "[]", because JSON-RPC 2.0 returns nothing at all for
    // a batch made only of notifications.
    EXPECT_EQ(joinBatch({}), "");
}

// A command's named counts travel in "counts", in the order the server gave them.
TEST(JsonRpc, CommandCountsRoundTrip) {
    RpcResult result;
    result.applied = 8;
    result.counts = {{"productsAttached", 8}, {"productsUnpriced", 2}};
    std::string wire = encodeSuccess("5", result).str();
    EXPECT_EQ(wire,
              R"({"jsonrpc":"2.0","id":5,"result":{"applied":8,"counts":{"productsAttached":8,"productsUnpriced":2}}})");
    // Kept by value: the response is a temporary, and a reference into its outcome would dangle
    // after this line.
    const auto decoded = std::get<RpcResult>(decodeResponse(wire).outcome);
    EXPECT_EQ(decoded.counts, result.counts);
    // An array in place of the object, and a text in place of a number: either makes the whole
    // reply refused, not just the counts dropped.
    for (std::string bad : {std::string(R"({"jsonrpc":"2.0","id":5,"result":{"counts":[1]}})"),
                            std::string(R"({"jsonrpc":"2.0","id":5,"result":{"counts":{"a":"1"}}})")})
        EXPECT_THROW(decodeResponse(bad), CodecError) << bad;
}

TEST(JsonRpc, ReplyDecodesToResultOrFailure) {
    std::string ok =
        R"({"jsonrpc":"2.0","id":1,"result":{"packet":{"fields":[],"rows":[]},"applied":3}})";
    const RpcResponse success = decodeResponse(ok);
    const auto& result = std::get<RpcResult>(success.outcome);
    // A packet without fields or rows is still a packet, distinct from a reply that carries none.
    EXPECT_TRUE(result.packet.has_value());
    EXPECT_EQ(result.applied, 3);
    std::string bad = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Não existe."}})";
    const auto failure = std::get<RpcFailure>(decodeResponse(bad).outcome);
    EXPECT_EQ(failure.code, rpc::kMethodNotFound);
    EXPECT_EQ(failure.message, "Não existe.");
}

struct BodyCase {
    const char* name;
    const char* body;
    int code;  // of the body, or of its first call; 0: valid
};

class RequestBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(RequestBodyTest, GetsItsError) {
    const RpcBody body = parseRequestBody(GetParam().body);
    int code = 0;
    // The body's failure is looked at first, because at(0) would throw if a refused body had no
    // calls.
    if (body.failure)
        code = body.failure->code;
    else if (body.calls.at(0).invalid)
        code = body.calls[0].invalid->code;
    EXPECT_EQ(code, GetParam().code);
}

// The code shows how far a call got. Named params are legal JSON-RPC but are not taken here, so
// they give kInvalidParams, while a bare text as params gives kInvalidRequest. BrokenDelta is a
// bad parameter, yet a repeated key inside a delta spoils the request itself. NestedWithinTheLimit
// passes the depth check and is refused afterwards as a parameter, hence its different code from
// NestedTooDeep.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestBodyTest,
    ::testing::Values(
        BodyCase{"Valid", R"({"jsonrpc":"2.0","id":1,"method":"M","params":["T",1,null]})", 0},
        BodyCase{"Malformed", R"({"jsonrpc":"2.0",)", rpc::kParseError},
        BodyCase{"NotAnObject", R"("GetWeb")", rpc::kInvalidRequest},
        BodyCase{"OldVersion", R"({"jsonrpc":"1.0","id":1,"method":"M"})", rpc::kInvalidRequest},
        BodyCase{"NoMethod", R"({"jsonrpc":"2.0","id":1})", rpc::kInvalidRequest},
        BodyCase{"ObjectId", R"({"jsonrpc":"2.0","id":{},"method":"M"})", rpc::kInvalidRequest},
        BodyCase{"ParamsByName", R"({"jsonrpc":"2.0","id":1,"method":"M","params":{"a":1}})",
                 rpc::kInvalidParams},
        BodyCase{"ParamsNotStructured", R"({"jsonrpc":"2.0","id":1,"method":"M","params":"T"})",
                 rpc::kInvalidRequest},
        BodyCase{"BooleanParam", R"({"jsonrpc":"2.0","id":1,"method":"M","params":[true]})",
                 rpc::kInvalidParams},
        BodyCase{"BrokenDelta", R"({"jsonrpc":"2.0","id":1,"method":"M","params":[{"fields":1}]})",
                 rpc::kInvalidParams},
        BodyCase{"EmptyBatch", "[]", rpc::kInvalidRequest},
        // Which of two equal keys counts would be a guess, anywhere in a call.
        BodyCase{"RepeatedMethod",
                 R"({"jsonrpc":"2.0","id":1,"method":"GetWeb","method":"SetPedidoWeb","params":["T"]})",
                 rpc::kInvalidRequest},
        BodyCase{"RepeatedId", R"({"jsonrpc":"2.0","id":1,"id":2,"method":"M"})",
                 rpc::kInvalidRequest},
        BodyCase{"RepeatedKeyInADelta",
                 R"({"jsonrpc":"2.0","id":1,"method":"M","params":[{"fields":[],"fields":[],"changes":[]}]})",
                 rpc::kInvalidRequest},
        BodyCase{"NestedWithinTheLimit",
                 R"({"jsonrpc":"2.0","id":1,"method":"M","params":[[[[[[[[1]]]]]]]]})",
                 rpc::kInvalidParams},
        BodyCase{"NestedTooDeep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                  "[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                                  "]]]]]]]]]]]]]]]]",
                 rpc::kInvalidRequest}),
    [](const auto& info) { return std::string(info.param.name); });

// A repeated key is named in the refusal, cut to a bound however long it is.
TEST(JsonRpc, RepeatedKeysAreNamedCutToABound) {
    // Quoted whole, this key would make a message of over 100,000 bytes. A size under 200 that
    // still contains "kkkk" shows that the key was cut and not left out.
    const std::string key(100'000, 'k');
    const RpcBody body = parseRequestBody(R"({"jsonrpc":"2.0","id":1,"method":"M",")" + key +
                                          R"(":1,")" + key + R"(":2})");
    ASSERT_TRUE(body.calls.at(0).invalid);
    EXPECT_EQ(body.calls[0].invalid->code, rpc::kInvalidRequest);
    EXPECT_LT(body.calls[0].invalid->message.size(), 200u);
    EXPECT_NE(body.calls[0].invalid->message.find("kkkk"), std::string::npos);
}

// Far deeper than a thread's stack can recurse: refused, not a crash.
TEST(JsonRpc, DeepNestingIsRefusedWithoutRecursion) {
    constexpr std::size_t levels = 1'000'000;
    // The brackets balance, so the text is valid JSON and depth is the only ground for refusing
    // it.
    const std::string deep = std::string(levels, '[') + std::string(levels, ']');
    const std::string asParam = R"({"jsonrpc":"2.0","id":1,"method":"M","params":)" + deep + "}";
    for (const std::string& body : {deep, asParam}) {
        const RpcBody parsed = parseRequestBody(body);
        // Excess depth fails the whole body, even when it sits in the params of a call that is
        // otherwise well formed.
        ASSERT_TRUE(parsed.failure);
        EXPECT_EQ(parsed.failure->code, rpc::kInvalidRequest);
        EXPECT_NE(parsed.failure->message.find("aninhados demais"), std::string::npos);
    }
    std::string reply = R"({"jsonrpc":"2.0","id":1,"result":{"packet":)" + deep + "}}";
    EXPECT_THROW(decodeResponse(reply), CodecError);
    EXPECT_THROW(decodePacket(deep), CodecError);
    EXPECT_THROW(decodeDelta("{\"fields\":" + deep + "}"), CodecError);
}

TEST(JsonRpc, IdsAreEchoedExactlyAsSent) {
    // Converting these to numbers and back would alter most of them: 30 digits overflow 64 bits,
    // 1.50 would lose its zero and 1e3 could become 1000.
    for (const std::string id : {"123456789012345678901234567890", "17", "-0", "1.50", "1e3",
                                 "0.1000000000000000055511151231257827", "\"a\"", "null"}) {
        // The id comes before the method in the first call and last in the third. The second has
        // an "id" only inside a parameter, which must not be taken for the call's own.
        const RpcBody body =
            parseRequestBody(R"([{"jsonrpc":"2.0","id":)" + id + R"(,"method":"M"},)" +
                             R"({"jsonrpc":"2.0","method":"M","params":[1,{"id":2}]},)" +
                             R"({"method":"M","jsonrpc":"2.0","id":)" + id + "}]");
        ASSERT_EQ(body.calls.size(), 3u);
        EXPECT_EQ(body.calls[0].id, id);
        EXPECT_EQ(body.calls[1].id, "");
        EXPECT_EQ(body.calls[2].id, id);
        EXPECT_EQ(parseRequestBody(R"({"jsonrpc":"2.0","method":"M","id":)" + id + "}").calls[0].id,
                  id);
        // The comma closes the match, so that 17 would not be found in 170.
        EXPECT_NE(encodeFailure(body.calls[0].id, {1, "x", {}}).find("\"id\":" + id + ","),
                  std::string::npos);
    }
    // Numbers elsewhere keep their values.
    const RpcBody body = parseRequestBody(
        R"({"jsonrpc":"2.0","id":1,"method":"M","params":[2.5,-7,18446744073709551615]})");
    ASSERT_FALSE(body.failure);
    ASSERT_EQ(body.calls[0].params.size(), 3u);
    EXPECT_EQ(std::get<double>(std::get<data::Value>(body.calls[0].params[0])), 2.5);
    EXPECT_EQ(std::get<double>(std::get<data::Value>(body.calls[0].params[1])), -7);
    // This is 2^64 - 1, which a double cannot hold; the literal and the parsed value both round to
    // 2^64.
    EXPECT_EQ(std::get<double>(std::get<data::Value>(body.calls[0].params[2])), 18446744073709551615.0);
}

TEST(JsonRpc, NotificationHasNoId) {
    const RpcBody body = parseRequestBody(
        R"([{"jsonrpc":"2.0","method":"M"},{"jsonrpc":"2.0","id":null,"method":"M"}])");
    ASSERT_TRUE(body.batch);
    // The two must stay apart: in JSON-RPC 2.0 a call without an id is a notification and gets no
    // reply, while a null id is an id that was sent.
    EXPECT_EQ(body.calls[0].id, "");
    EXPECT_EQ(body.calls[1].id, "null");
}

}  // namespace
}  // namespace pedweb::http
