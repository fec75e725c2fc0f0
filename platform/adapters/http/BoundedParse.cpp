#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>

#include "RapidJson.h"

namespace pedweb::http::detail {
namespace {

// Builds the document as Document::Parse would, with two differences: a
// container deeper than kMaxDepth stops the parse (so the recursive reader
// never runs out of stack), and numbers arrive as their source text, so a
// call's numeric "id" can be echoed exactly as it was sent.
class BoundedBuilder {
  public:
    BoundedBuilder(rapidjson::Document& doc, std::vector<std::string>* ids) : doc_(doc), ids_(ids) {}

    bool tooDeep() const { return tooDeep_; }

    bool Null() { return value(), doc_.Null(); }
    bool Bool(bool b) { return value(), doc_.Bool(b); }
    bool Int(int i) { return value(), doc_.Int(i); }
    bool Uint(unsigned i) { return value(), doc_.Uint(i); }
    bool Int64(std::int64_t i) { return value(), doc_.Int64(i); }
    bool Uint64(std::uint64_t i) { return value(), doc_.Uint64(i); }
    bool Double(double d) { return value(), doc_.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) {
        return value(), doc_.String(s, n, copy);
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        if (expectId_ && ids_ && depth_ == entryDepth()) (*ids_)[entry_].assign(s, n);
        value();
        const char* end = s + n;
        std::int64_t i = 0;
        if (auto [p, ec] = std::from_chars(s, end, i); ec == std::errc{} && p == end)
            return doc_.Int64(i);
        std::uint64_t u = 0;
        if (auto [p, ec] = std::from_chars(s, end, u); ec == std::errc{} && p == end)
            return doc_.Uint64(u);
        double d = 0;
        const auto [p, ec] = std::from_chars(s, end, d);
        if (p != end || ec != std::errc{}) return false;  // too big for a double
        return doc_.Double(d);
    }
    bool StartObject() { return open() && doc_.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        expectId_ = depth_ == entryDepth() && std::string_view(s, n) == "id" && !seenId_;
        seenId_ |= expectId_;
        return doc_.Key(s, n, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return --depth_, doc_.EndObject(members); }
    bool StartArray() {
        if (depth_ == 0) topArray_ = true;
        return open() && doc_.StartArray();
    }
    bool EndArray(rapidjson::SizeType elements) { return --depth_, doc_.EndArray(elements); }

  private:
    // Containers open around the members of one call.
    unsigned entryDepth() const { return topArray_ ? 2 : 1; }

    // Every value (containers included) starts here.
    void value() {
        expectId_ = false;
        if (!ids_) return;
        if (depth_ == (topArray_ ? 1u : 0u)) {
            ++entry_;
            ids_->emplace_back();
            seenId_ = false;
        }
    }
    bool open() {
        value();
        if (++depth_ > kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    rapidjson::Document& doc_;
    std::vector<std::string>* ids_;
    unsigned depth_ = 0;
    bool topArray_ = false, expectId_ = false, seenId_ = false, tooDeep_ = false;
    std::size_t entry_ = static_cast<std::size_t>(-1);
};

constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag;

template <unsigned Flags, class Stream>
ParseOutcome build(rapidjson::Document& doc, Stream& stream, std::vector<std::string>* ids) {
    ParseOutcome outcome;
    auto generate = [&](rapidjson::Document& target) {
        BoundedBuilder builder(target, ids);
        rapidjson::Reader reader;
        outcome.result = reader.Parse<Flags>(stream, builder);
        outcome.tooDeep = builder.tooDeep();
        return !outcome.result.IsError();
    };
    doc.Populate(generate);
    return outcome;
}

}  // namespace

ParseOutcome parseBounded(rapidjson::Document& doc, std::string_view text,
                          std::vector<std::string>* numericIds) {
    rapidjson::MemoryStream stream(text.data(), text.size());
    return build<kFlags>(doc, stream, numericIds);
}

ParseOutcome parseBoundedInsitu(rapidjson::Document& doc, char* text) {
    rapidjson::InsituStringStream stream(text);
    return build<kFlags | rapidjson::kParseInsituFlag>(doc, stream, nullptr);
}

std::string parseErrorText(const ParseOutcome& outcome) {
    if (outcome.tooDeep)
        return "níveis aninhados demais (mais de " + std::to_string(kMaxDepth) + ").";
    return std::string("JSON inválido na posição ") + std::to_string(outcome.result.Offset()) +
           " (" + rapidjson::GetParseError_En(outcome.result.Code()) + ").";
}

}  // namespace pedweb::http::detail
