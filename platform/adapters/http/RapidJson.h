#pragma once
// Private to this adapter: packet and delta codecs over rapidjson, shared by
// the codec and the JSON-RPC envelopes.
// Vector instructions scan strings 16 bytes at a time. They may read past the
// end of a buffer within its aligned block, which the address sanitizer
// reports, so sanitized builds go without them.
// (GCC announces the sanitizer with a macro, clang as a feature.)
#if defined(__SANITIZE_ADDRESS__)
#define PEDWEB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEDWEB_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SSE2__) && !defined(PEDWEB_ADDRESS_SANITIZER) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JsonCodec.h"
#include "JsonText.h"

namespace pedweb::http::detail {

class ArrivingText;

// Where the writers put their text: pieces filled in place, from a few
// kilobytes up to a megabyte each; a full piece is closed and a new one
// begun, so what was written is never moved or copied again.
class PieceSink {
  public:
    using Ch = char;
    void Put(char c) {
        if (at_ == end_) open(1);
        *at_++ = c;
    }
    void PutUnsafe(char c) { *at_++ = c; }
    void Reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n) open(n);
    }
    // Bytes for which room was reserved.
    void PutRun(const char* bytes, std::size_t n) {
        std::memcpy(at_, bytes, n);
        at_ += n;
    }
    void Flush() {}
    // Finished pieces go to `outlet` from now on instead of being kept, and
    // pieces stay small (`most` bytes), so that the first are taken early.
    void streamTo(PieceOutlet* outlet, std::size_t most) {
        outlet_ = outlet;
        most_ = most;
    }
    // What was written and not taken.
    JsonText finish();

  private:
    void open(std::size_t atLeast);

    PieceOutlet* outlet_ = nullptr;
    std::size_t most_ = 1u << 20;
    JsonText text_;
    std::string piece_;
    char* at_ = nullptr;
    char* end_ = nullptr;
    std::size_t next_ = 4u << 10;
};

// The writer's own calls, resolved to the sink's unchecked forms.
inline void PutReserve(PieceSink& sink, std::size_t n) {
    sink.Reserve(n);
}
inline void PutUnsafe(PieceSink& sink, char c) {
    sink.PutUnsafe(c);
}

}  // namespace pedweb::http::detail

namespace rapidjson {
// Copies a text's run of characters that need no escape in one go; room
// for the whole text is reserved by the writer before it calls this.
template <>
inline bool Writer<pedweb::http::detail::PieceSink>::ScanWriteUnescapedString(StringStream& is,
                                                                              size_t length) {
    const char* p = is.src_;
    const char* const end = is.head_ + length;
    const char* const run = p;
    // Eight bytes at a time while none is a quote, a backslash or a control.
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t quote = x ^ (ones * '"'), slash = x ^ (ones * '\\');
        const std::uint64_t hit = ((x - ones * 0x20) & ~x) | ((quote - ones) & ~quote) |
                                  ((slash - ones) & ~slash);
        if (hit & highs) break;
        p += 8;
    }
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || c == '\\') break;
        ++p;
    }
    os_->PutRun(run, static_cast<std::size_t>(p - run));
    is.src_ = p;
    return p < end;
}
}  // namespace rapidjson

namespace pedweb::http::detail {

// UTF-8 is checked once per text (validUtf8), not per character.
using Writer = rapidjson::Writer<PieceSink>;

// Deepest nesting of arrays and objects accepted: far more than any
// request, reply, packet or delta needs, far less than exhausts a stack.
inline constexpr unsigned kMaxDepth = 64;

struct ParseOutcome {
    rapidjson::ParseResult result;
    bool tooDeep = false;  // stopped at a container deeper than kMaxDepth
    std::string refused;   // stopped at a value it does not take, and why
    bool failed() const { return result.IsError(); }
};

// A JSON number's text as a double, correctly rounded; a magnitude too
// small for a double reads as zero (with its sign), one too large is none.
// Numbers are always read here, never by the JSON library's conversion.
std::optional<double> readNumber(std::string_view text);

// Parses into `doc`, refusing nesting deeper than kMaxDepth; numbers are
// read exactly (integers as integers, others by readNumber). With
// `numericIds`, one entry per call (the document, or each element of a
// top-level array): the source text of its "id" when that is a number.
ParseOutcome parseBounded(rapidjson::Document& doc, std::string_view text,
                          std::vector<std::string>* numericIds = nullptr);
// The same for JSON from outside peers: a number too large for a double is
// kept as its source text (a string), so that the one value can be refused
// instead of the whole document.
ParseOutcome parseBoundedKeepingHugeNumbers(rapidjson::Document& doc, std::string_view text);
// The same over a NUL-terminated buffer that strings are left in. With
// `packedRows`, the rows of a reply's packet ("result", "packet", "rows")
// are packed as they are read, each cell as its JSON kind (text, number,
// null), and the document keeps an empty list in their place.
ParseOutcome parseBoundedInsitu(rapidjson::Document& doc, char* text,
                                std::vector<data::PackedRow>* packedRows = nullptr);
// The same over a text read while it arrives (ArrivingText.h); strings are
// copied out of it.
ParseOutcome parseBoundedArriving(rapidjson::Document& doc, ArrivingText& text,
                                  std::vector<data::PackedRow>* packedRows = nullptr);
std::string parseErrorText(const ParseOutcome& outcome);

// A text value or a member name, refused when it is not valid UTF-8.
void writeText(Writer& w, std::string_view text);
void writeKey(Writer& w, std::string_view name);
void writeValue(Writer& w, const data::Value& value);
void writeFields(Writer& w, const std::vector<data::PacketColumn>& fields);
void writePacket(Writer& w, const data::DataPacket& packet);
void writeDelta(Writer& w, const data::Delta& delta);

data::DataPacket readPacket(const rapidjson::Value& json);
// Checks rows packed by the parse against the packet's fields (width, and
// the kind of each value) and turns date-time texts into date-times.
void adoptPackedRows(data::DataPacket& packet, std::vector<data::PackedRow> rows);
data::Delta readDelta(const rapidjson::Value& json);

// Refuses input that is not valid UTF-8 before it is parsed.
void requireUtf8(std::string_view text, const char* what);

}  // namespace pedweb::http::detail
