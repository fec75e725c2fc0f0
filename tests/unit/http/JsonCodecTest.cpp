/*
 * Pins the JSON form of packets and deltas: exact text out, equal values back, and a CodecError
 * with a telling message for bad input. One sample packet feeds the wire-form, round-trip and
 * packed-reply tests, so changing it changes their expected text as well. Bad packets run through
 * two paths, the plain decoder and a reply with packed rows, and both must refuse alike. Number
 * cases add a third path, the parameters of a request.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "adapters/http/JsonCodec.h"
#include "adapters/http/JsonRpc.h"

namespace pedweb::http {
namespace {

using data::DateTime;
using data::FieldType;
using data::Value;

// The second row is null in the float and date-time columns, so both types are seen filled and
// empty. Only text has a size; the zeros given for the other fields do not reach the wire.
data::DataPacket samplePacket() {
    return {{{"NRSEQWEBSERVICE", FieldType::Text, 4},
             {"VRTAXAADMI", FieldType::Float, 0},
             {"DTPEDIDO", FieldType::DateTime, 0}},
            {{"0001", 2.5, DateTime{2026, 12, 18, 10, 30, 0, 0}}, {"0002", Value{}, Value{}}}};
}

TEST(JsonCodec, PacketHasTheWireForm) {
    // The text is compared whole, so key order and spacing count too. With zero milliseconds the
    // date-time ends at the seconds.
    EXPECT_EQ(encodePacket(samplePacket()),
              R"({"fields":[{"name":"NRSEQWEBSERVICE","type":"text","size":4},)"
              R"({"name":"VRTAXAADMI","type":"float"},{"name":"DTPEDIDO","type":"datetime"}],)"
              R"("rows":[["0001",2.5,"2026-12-18T10:30:00"],["0002",null,null]]})");
}

TEST(JsonCodec, PacketSurvivesTheRoundTrip) {
    data::DataPacket packet = samplePacket();
    // Adds what the sample lacks: non-ASCII letters, characters that need escaping, milliseconds,
    // and a sum that is 0.30000000000000004 as a double, which would come back different if the
    // encoder shortened it to 0.3.
    packet.rows.push_back({"São \"aspas\" 'x'\n\\", 0.1 + 0.2, DateTime{2026, 1, 2, 3, 4, 5, 678}});
    const data::DataPacket back = decodePacket(encodePacket(packet));
    EXPECT_EQ(back.fields, packet.fields);
    EXPECT_EQ(back.rows, packet.rows);
}

TEST(JsonCodec, DeltaHasTheWireFormAndSurvivesTheRoundTrip) {
    // An insert has only new values and a delete only old ones; the empty side is left out of the
    // text below. The update pairs the whole old row with just the field that changed, A1 to A2.
    data::Delta delta{
        {{"CDCLIENTE", FieldType::Text, 21}, {"CDCLIEEXTERNO", FieldType::Text, 20}},
        {{data::ChangeOp::Insert, {}, {{"CDCLIENTE", "000123"}, {"CDCLIEEXTERNO", Value{}}}},
         {data::ChangeOp::Update,
          {{"CDCLIENTE", "000123"}, {"CDCLIEEXTERNO", "A1"}},
          {{"CDCLIEEXTERNO", "A2"}}},
         {data::ChangeOp::Delete, {{"CDCLIENTE", "000123"}}, {}}}};
    const std::string json = encodeDelta(delta);
    EXPECT_EQ(
        json,
        R"({"fields":[{"name":"CDCLIENTE","type":"text","size":21},)"
        R"({"name":"CDCLIEEXTERNO","type":"text","size":20}],"changes":[)"
        R"({"op":"insert","new":{"CDCLIENTE":"000123","CDCLIEEXTERNO":null}},)"
        R"({"op":"update","old":{"CDCLIENTE":"000123","CDCLIEEXTERNO":"A1"},"new":{"CDCLIEEXTERNO":"A2"}},)"
        R"({"op":"delete","old":{"CDCLIENTE":"000123"}}]})");
    const data::Delta back = decodeDelta(json);
    EXPECT_EQ(back.fields, delta.fields);
    ASSERT_EQ(back.changes.size(), 3u);
    EXPECT_EQ(back.changes[1].oldValues, delta.changes[1].oldValues);
    EXPECT_EQ(back.changes[1].newValues, delta.changes[1].newValues);
}

TEST(JsonCodec, DeltaNamesTakeTheFieldSpelling) {
    const data::Delta delta =
        decodeDelta(R"({"fields":[{"name":"CDCLIENTE","type":"text","size":21}],)"
                    R"("changes":[{"op":"delete","old":{"cdcliente":"1"}}]})");
    // The change says "cdcliente" but the field is declared as CDCLIENTE: names match whatever
    // their case, and the declared spelling is the one kept.
    EXPECT_EQ(delta.changes[0].oldValues, (data::NamedValues{{"CDCLIENTE", "1"}}));
}

struct BadInput {
    // Becomes the end of the test's name, so it must be unique in its table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    const char* json;
    const char* mentions;  // a part of the message
};

class BadPacketTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadPacketTest, IsRefusedWithAClearMessage) {
    try {
        decodePacket(GetParam().json);
        // Reached only when the decoder returns. FAIL records the failure and leaves the function
        // without throwing, so the catch below does not see it.
        FAIL() << "accepted";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

// Both BadPacketTest bodies run each case. DuplicateField declares A and a, which clash because
// case is ignored. ShortRow has no value for its one field and is reported as "linha 1", so rows
// count from one. In InvalidUtf8 the byte C3 opens a two-byte sequence that 28 cannot continue; it
// is not a raw string because those would keep the \x escapes as plain characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPacketTest,
    ::testing::Values(
        BadInput{"Malformed", R"({"fields":[)", "JSON inválido"},
        BadInput{"NotAnObject", R"([1,2])", "objeto"},
        BadInput{"NoRows", R"({"fields":[]})", "\"rows\""},
        BadInput{"UnknownType", R"({"fields":[{"name":"A","type":"int"}],"rows":[]})", "type"},
        BadInput{"TextWithoutSize", R"({"fields":[{"name":"A","type":"text"}],"rows":[]})", "size"},
        BadInput{
            "DuplicateField",
            R"({"fields":[{"name":"A","type":"float"},{"name":"a","type":"float"}],"rows":[]})",
            "duas vezes"},
        BadInput{"ShortRow", R"({"fields":[{"name":"A","type":"float"}],"rows":[[]]})", "linha 1"},
        BadInput{"NumberForText",
                 R"({"fields":[{"name":"A","type":"text","size":1}],"rows":[[1]]})", "campo A"},
        BadInput{"BadDate", R"({"fields":[{"name":"D","type":"datetime"}],"rows":[["ontem"]]})",
                 "data e hora"},
        BadInput{"InvalidUtf8",
                 "{\"fields\":[{\"name\":\"A\",\"type\":\"text\",\"size\":1}],"
                 "\"rows\":[[\"\xC3\x28\"]]}",
                 "UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same packet inside a reply, its rows packed as they are read: the
// same refusal.
TEST_P(BadPacketTest, IsRefusedAlsoWhenPackedFromAReply) {
    // The case is spliced in as it stands. Malformed stays malformed here, since the closing
    // braces arrive while its array is still open.
    std::string body =
        std::string(R"({"jsonrpc":"2.0","id":1,"result":{"packet":)") + GetParam().json + "}}";
    try {
        decodeResponse(body, true);
        FAIL() << "accepted";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

// A reply's rows packed straight from the text hold what the document
// would: texts with escapes, numbers, date-times, nulls, in server order.
TEST(JsonCodec, PackedReplyRowsHoldTheValuesOfThePacket) {
    data::DataPacket packet = samplePacket();
    packet.rows.push_back({"São \"aspas\"\n\\", 0.1 + 0.2, DateTime{2026, 1, 2, 3, 4, 5, 678}});
    // An empty text must stay a text and not turn into null. Doubles compare -0.0 equal to 0.0, so
    // the sign itself is left to NumberTest.
    packet.rows.push_back({"", -0.0, Value{}});
    std::string body =
        R"({"jsonrpc":"2.0","id":1,"result":{"packet":)" + encodePacket(packet) + R"(,"applied":2}})";
    const auto response = decodeResponse(body, true);
    const auto& result = std::get<RpcResult>(response.outcome);
    ASSERT_TRUE(result.packet);
    EXPECT_EQ(result.applied, 2);
    EXPECT_EQ(result.packet->fields, packet.fields);
    // Packed rows do not go into rows; they are reached through packetRowCount and packetRow.
    EXPECT_TRUE(result.packet->rows.empty());
    ASSERT_EQ(data::packetRowCount(*result.packet), packet.rows.size());
    for (std::size_t r = 0; r < packet.rows.size(); ++r)
        EXPECT_EQ(data::packetRow(*result.packet, r), packet.rows[r]) << "row " << r;
}

// Numbers are read by the adapter itself: a zero with any exponent is zero
// (the library's own conversion misbehaves there), a magnitude below the
// smallest double is a zero of its sign, and one above the largest is
// refused clearly. Each case through the document, the packed rows and a
// request's parameters.
struct NumberCase {
    const char* name;
    const char* text;
    // NaN is free to act as the marker because JSON has no way to write it as a number.
    double value;  // NaN: refused
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, IsReadExactlyOrRefused) {
    const NumberCase& c = GetParam();
    const std::string packet =
        std::string(R"({"fields":[{"name":"V","type":"float"}],"rows":[[)") + c.text + "]]}";
    std::string reply = R"({"jsonrpc":"2.0","id":1,"result":{"packet":)" + packet + "}}";
    const RpcBody request = parseRequestBody(
        std::string(R"({"jsonrpc":"2.0","id":1,"method":"M","params":[)") + c.text + "]}");
    if (std::isnan(c.value)) {
        EXPECT_THROW(decodePacket(packet), CodecError);
        EXPECT_THROW(decodeResponse(reply, true), CodecError);
        // The parser of requests does not throw for this: it puts the refusal in failure, for the
        // body as a whole.
        EXPECT_TRUE(request.failure);
        return;
    }
    // An ASSERT in here leaves only the lambda, so the remaining paths are still checked; where
    // says which one failed.
    auto expect = [&](const Value& v, const char* where) {
        ASSERT_TRUE(std::holds_alternative<double>(v)) << where;
        EXPECT_EQ(std::get<double>(v), c.value) << where;
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so "-0E080" needs its sign compared apart.
        EXPECT_EQ(std::signbit(std::get<double>(v)), std::signbit(c.value)) << where;
    };
    expect(decodePacket(packet).rows.at(0).at(0), "document");
    const auto response = decodeResponse(reply, true);
    expect(data::packetRow(*std::get<RpcResult>(response.outcome).packet, 0).at(0), "packed");
    ASSERT_FALSE(request.failure);
    const auto& param = request.calls.at(0).params.at(0);
    expect(std::get<Value>(param), "request");
}

// "125e-2" is 125 / 100 = 1.25. "1e-400" lies below the smallest double, about 4.9e-324, and
// becomes 0. "2e308" has an exponent that a double can reach, yet passes the largest value, about
// 1.8e308, so a check of the exponent alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTest,
    ::testing::Values(NumberCase{"ZeroHugeNegativeExponent", "0e-999999", 0.0},
                      NumberCase{"NegativeZeroExponent", "-0E080", -0.0},
                      NumberCase{"ZeroFractionExponent", "0.000e-28", 0.0},
                      NumberCase{"Plain", "2.5", 2.5},
                      NumberCase{"Exponent", "125e-2", 1.25},
                      NumberCase{"BelowTheSmallest", "1e-400", 0.0},
                      NumberCase{"NegativeBelowTheSmallest", "-1.5e-999", -0.0},
                      NumberCase{"AboveTheLargest", "1e400", NAN},
                      NumberCase{"JustAboveTheLargest", "2e308", NAN}),
    [](const auto& info) { return std::string(info.param.name); });

class BadDeltaTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadDeltaTest, IsRefusedWithAClearMessage) {
    try {
        decodeDelta(GetParam().json);
        FAIL() << "accepted";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

// FieldNotDeclared uses X while the field list is empty. ValueOfWrongType sends "1" in quotes to a
// float field: a text is refused there, not converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDeltaTest,
    ::testing::Values(
        BadInput{"NoChanges", R"({"fields":[]})", "\"changes\""},
        BadInput{"UnknownOp", R"({"fields":[],"changes":[{"op":"merge","new":{}}]})",
                 "insert, update ou delete"},
        BadInput{"DeleteWithoutOld", R"({"fields":[],"changes":[{"op":"delete"}]})", "\"old\""},
        BadInput{"FieldNotDeclared", R"({"fields":[],"changes":[{"op":"insert","new":{"X":"1"}}]})",
                 "campo X"},
        BadInput{
            "ValueOfWrongType",
            R"({"fields":[{"name":"V","type":"float"}],"changes":[{"op":"insert","new":{"V":"1"}}]})",
            "número"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::http
