#include <gtest/gtest.h>

#include "adapters/http/JsonCodec.h"

namespace pedweb::http {
namespace {

using data::DateTime;
using data::FieldType;
using data::Value;

data::DataPacket samplePacket() {
    return {{{"NRSEQWEBSERVICE", FieldType::Text, 4},
             {"VRTAXAADMI", FieldType::Float, 0},
             {"DTPEDIDO", FieldType::DateTime, 0}},
            {{"0001", 2.5, DateTime{2026, 12, 18, 10, 30, 0, 0}}, {"0002", Value{}, Value{}}}};
}

TEST(JsonCodec, PacketHasTheWireForm) {
    EXPECT_EQ(encodePacket(samplePacket()),
              R"({"fields":[{"name":"NRSEQWEBSERVICE","type":"text","size":4},)"
              R"({"name":"VRTAXAADMI","type":"float"},{"name":"DTPEDIDO","type":"datetime"}],)"
              R"("rows":[["0001",2.5,"2026-12-18T10:30:00"],["0002",null,null]]})");
}

TEST(JsonCodec, PacketSurvivesTheRoundTrip) {
    data::DataPacket packet = samplePacket();
    packet.rows.push_back({"São \"aspas\" 'x'\n\\", 0.1 + 0.2, DateTime{2026, 1, 2, 3, 4, 5, 678}});
    const data::DataPacket back = decodePacket(encodePacket(packet));
    EXPECT_EQ(back.fields, packet.fields);
    EXPECT_EQ(back.rows, packet.rows);
}

TEST(JsonCodec, DeltaHasTheWireFormAndSurvivesTheRoundTrip) {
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
    EXPECT_EQ(delta.changes[0].oldValues, (data::NamedValues{{"CDCLIENTE", "1"}}));
}

struct BadInput {
    const char* name;
    const char* json;
    const char* mentions;  // a part of the message
};

class BadPacketTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadPacketTest, IsRefusedWithAClearMessage) {
    try {
        decodePacket(GetParam().json);
        FAIL() << "accepted";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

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

class BadDeltaTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadDeltaTest, IsRefusedWithAClearMessage) {
    try {
        decodeDelta(GetParam().json);
        FAIL() << "accepted";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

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
