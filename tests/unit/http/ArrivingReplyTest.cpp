// A reply decoded while it arrives gives what the same bytes give decoded
// at once, however they are split; a reply that stops short, or whose UTF-8
// is broken across the blocks it arrives in, gives nothing.
#include <gtest/gtest.h>

#include "adapters/http/ArrivingReply.h"
#include "adapters/http/JsonCodec.h"
#include "adapters/http/JsonRpc.h"

namespace pedweb::http {
namespace {

// A read's reply of some hundreds of kilobytes (several blocks), with
// accented texts, escapes, numbers, nulls and date-times in its rows.
std::string longReply() {
    RpcResult result;
    data::DataPacket packet;
    packet.fields = {{"CDCLIENTE", data::FieldType::Text, 21},
                     {"NMRAZSOCCLIE", data::FieldType::Text, 50},
                     {"VRLIMITE", data::FieldType::Float, 0},
                     {"DTULTALT", data::FieldType::DateTime, 0}};
    for (int i = 0; i < 6000; ++i) {
        data::DateTime when;
        when.year = 2026, when.month = 1 + i % 12, when.day = 1 + i % 28, when.hour = i % 24;
        packet.rows.push_back({data::Value("C" + std::to_string(i)),
                               data::Value("Construções \"Ação\" nº " + std::to_string(i) + " 😀"),
                               i % 7 ? data::Value(i * 1.5) : data::Value{},
                               data::Value(when)});
    }
    result.packet = std::move(packet);
    return encodeSuccess("41", std::move(result)).str();
}

RpcResponse arriving(const std::string& body, std::size_t piece, bool packRows) {
    ArrivingReply reply(packRows);
    for (std::size_t at = 0; at < body.size(); at += piece)
        reply.take(std::string_view(body).substr(at, piece));
    return reply.finish();
}

TEST(ArrivingReply, GivesWhatTheWholeBodyGivesHoweverSplit) {
    const std::string body = longReply();
    ASSERT_GT(body.size(), 3u * (64u << 10));
    for (const bool packRows : {true, false}) {
        std::string scratch = body;
        const RpcResponse whole = decodeResponse(scratch, packRows);
        const auto& expected = *std::get<RpcResult>(whole.outcome).packet;
        // One byte at a time splits every character; 65537 puts the block
        // ends at every offset within a sequence in turn.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65537},
                                        body.size()}) {
            const RpcResponse got = arriving(body, piece, packRows);
            EXPECT_EQ(got.id, "41");
            const auto& packet = *std::get<RpcResult>(got.outcome).packet;
            EXPECT_EQ(packet.fields, expected.fields);
            ASSERT_EQ(data::packetRowCount(packet), data::packetRowCount(expected)) << piece;
            EXPECT_EQ(packet.packedRows, expected.packedRows) << piece;
            EXPECT_EQ(packet.rows, expected.rows) << piece;
        }
    }
    std::string failure = R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Não há."}})";
    const auto refused = std::get<RpcFailure>(arriving(failure, 5, true).outcome);
    EXPECT_EQ(refused.code, -32601);
    EXPECT_EQ(refused.message, "Não há.");
}

TEST(ArrivingReply, AShortOrBrokenReplyGivesNothing) {
    const std::string body = longReply();
    const auto bad = [&](std::size_t at, std::string_view with) {
        std::string text = body;
        text.replace(at, with.size(), with);
        return text;
    };
    // Where the first block ends, inside the first rows' texts.
    const std::size_t blockEnd = body.find("ção", 64u << 10);
    const struct {
        const char* name;
        std::string body;
        const char* said;
    } cases[] = {
        {"cut in the rows", body.substr(0, body.size() / 2), "inválida"},
        {"cut before the last brace", body.substr(0, body.size() - 1), "inválida"},
        {"lone continuation byte", bad(blockEnd, "\x80"), "UTF-8"},
        {"sequence cut by the end", body + "\xC3", "UTF-8"},
        {"overlong form", bad(blockEnd, "\xC0\xA7"), "UTF-8"},
    };
    for (const auto& c : cases) {
        try {
            arriving(c.body, 4096, true);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
    // Given up halfway (the transfer failed): stops without a word.
    ArrivingReply abandoned(true);
    abandoned.take(std::string_view(body).substr(0, body.size() / 3));
}

}  // namespace
}  // namespace pedweb::http
