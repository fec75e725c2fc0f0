#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>

#include "ArrivingText.h"
#include "RapidJson.h"

namespace pedweb::http::detail {

std::optional<double> readNumber(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    double value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (stop != end) return std::nullopt;
    if (ec == std::errc{}) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range: too small a magnitude reads as zero, as rounding to the
    // nearest double gives; too large is refused. Which one it is follows
    // from the power of ten of the first significant digit.
    const bool negative = text.front() == '-';
    std::string_view digits = text.substr(negative ? 1 : 0);
    long long exponent = 0;
    if (const auto e = digits.find_first_of("eE"); e != std::string_view::npos) {
        const std::string_view written = digits.substr(e + 1);
        const bool down = !written.empty() && written.front() == '-';
        long long magnitude = 0;
        for (char c : written)
            if (c >= '0' && c <= '9') magnitude = std::min(magnitude * 10 + (c - '0'), 1LL << 40);
        exponent = down ? -magnitude : magnitude;
        digits = digits.substr(0, e);
    }
    const auto point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    if (whole != "0") {
        exponent += static_cast<long long>(whole.size());
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = digits.substr(point + 1);
        exponent -= static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
    }
    if (exponent < 0) return negative ? -0.0 : 0.0;
    return std::nullopt;
}

namespace {

// The path, from the reply's top object, of the rows that are packed as
// they are read: "result", then "packet", then "rows".
constexpr std::string_view kRowsPath[] = {"result", "packet", "rows"};
constexpr unsigned kRowsDepth = 4;  // the rows array: inside the top object and two more

// Builds the document as Document::Parse would, with two differences: a
// container deeper than kMaxDepth stops the parse (so the recursive reader
// never runs out of stack), and numbers arrive as their source text, so a
// call's numeric "id" can be echoed exactly as it was sent.
class BoundedBuilder {
  public:
    BoundedBuilder(rapidjson::Document& doc, std::vector<std::string>* ids,
                   std::vector<data::PackedRow>* packed = nullptr, bool hugeAsText = false)
        : doc_(doc), ids_(ids), packed_(packed), hugeAsText_(hugeAsText) {}

    bool tooDeep() const { return tooDeep_; }
    const std::string& refused() const { return refused_; }

    bool Null() {
        if (inRows_) return cell() && (packer_.null(), true);
        return value(), doc_.Null();
    }
    bool Bool(bool b) {
        if (inRows_) return refuse("valor de tipo não aceito (use texto, número ou null)");
        return value(), doc_.Bool(b);
    }
    bool Int(int i) { return value(), doc_.Int(i); }
    bool Uint(unsigned i) { return value(), doc_.Uint(i); }
    bool Int64(std::int64_t i) { return value(), doc_.Int64(i); }
    bool Uint64(std::uint64_t i) { return value(), doc_.Uint64(i); }
    bool Double(double d) { return value(), doc_.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) {
        if (inRows_) return cell() && (packer_.text({s, n}), true);
        return value(), doc_.String(s, n, copy);
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        if (inRows_) {
            if (!cell()) return false;
            const auto number = readNumber({s, n});
            if (!number) return refuse("número fora do intervalo aceito");
            packer_.number(*number);
            return true;
        }
        if (expectId_ && ids_ && depth_ == entryDepth()) (*ids_)[entry_].assign(s, n);
        value();
        const char* end = s + n;
        std::int64_t i = 0;
        if (auto [p, ec] = std::from_chars(s, end, i); ec == std::errc{} && p == end)
            return doc_.Int64(i);
        std::uint64_t u = 0;
        if (auto [p, ec] = std::from_chars(s, end, u); ec == std::errc{} && p == end)
            return doc_.Uint64(u);
        const auto d = readNumber({s, n});
        if (!d && hugeAsText_) return doc_.String(s, n, true);
        if (!d) {
            refused_ = "o número " + std::string(s, std::min<std::size_t>(n, 40)) +
                       " é grande demais.";
            return false;
        }
        return doc_.Double(*d);
    }
    bool StartObject() {
        if (inRows_) return refuse("cada linha deve ser uma lista de valores");
        const bool onPath = packed_ && !rowsDone_ &&
                            (depth_ == 0 || (keyOnPath_ && pathDepth_ == depth_ && depth_ < 3));
        if (!open()) return false;
        if (onPath) pathDepth_ = depth_;
        return doc_.StartObject();
    }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        expectId_ = depth_ == entryDepth() && std::string_view(s, n) == "id" && !seenId_;
        seenId_ |= expectId_;
        keyOnPath_ = pathDepth_ == depth_ && depth_ >= 1 && depth_ <= 3 &&
                     std::string_view(s, n) == kRowsPath[depth_ - 1];
        return doc_.Key(s, n, copy);
    }
    bool EndObject(rapidjson::SizeType members) {
        if (pathDepth_ == depth_) --pathDepth_;
        return --depth_, doc_.EndObject(members);
    }
    bool StartArray() {
        if (inRows_) {
            if (depth_ != kRowsDepth) return refuse("um valor não pode ser uma lista");
            return open();  // a row
        }
        if (depth_ == 0) topArray_ = true;
        const bool rows = packed_ && !rowsDone_ && keyOnPath_ && pathDepth_ == 3 && depth_ == 3;
        if (!open()) return false;
        inRows_ = rows;
        return doc_.StartArray();
    }
    bool EndArray(rapidjson::SizeType elements) {
        if (inRows_) {
            if (depth_ == kRowsDepth + 1) {
                packed_->push_back(packer_.take());
                return --depth_, true;
            }
            // The document keeps an empty list; the rows are in `packed`.
            inRows_ = false;
            rowsDone_ = true;
            return --depth_, doc_.EndArray(0);
        }
        return --depth_, doc_.EndArray(elements);
    }

  private:
    // A value inside the rows being packed: only in a row.
    bool cell() {
        if (depth_ != kRowsDepth + 1) return refuse("cada linha deve ser uma lista de valores");
        return true;
    }
    // Stops the parse inside the rows, saying which row and why.
    bool refuse(std::string why) {
        refused_ = "pacote de dados, linha " + std::to_string(packed_->size() + 1) + ": " +
                   std::move(why) + ".";
        return false;
    }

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
        keyOnPath_ = false;
        if (++depth_ > kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    rapidjson::Document& doc_;
    std::vector<std::string>* ids_;
    std::vector<data::PackedRow>* packed_;
    data::RowPacker packer_;
    std::string refused_;
    unsigned pathDepth_ = 0;  // containers open along the path of the rows
    bool keyOnPath_ = false, inRows_ = false, rowsDone_ = false;
    unsigned depth_ = 0;
    bool topArray_ = false, expectId_ = false, seenId_ = false, tooDeep_ = false;
    bool hugeAsText_ = false;  // a number beyond a double kept as its text
    std::size_t entry_ = static_cast<std::size_t>(-1);
};

constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag;

template <unsigned Flags, class Stream>
ParseOutcome build(rapidjson::Document& doc, Stream& stream, std::vector<std::string>* ids,
                   std::vector<data::PackedRow>* packed = nullptr, bool hugeAsText = false) {
    ParseOutcome outcome;
    auto generate = [&](rapidjson::Document& target) {
        BoundedBuilder builder(target, ids, packed, hugeAsText);
        rapidjson::Reader reader;
        outcome.result = reader.Parse<Flags>(stream, builder);
        outcome.tooDeep = builder.tooDeep();
        outcome.refused = builder.refused();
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

ParseOutcome parseBoundedKeepingHugeNumbers(rapidjson::Document& doc, std::string_view text) {
    rapidjson::MemoryStream stream(text.data(), text.size());
    return build<kFlags>(doc, stream, nullptr, nullptr, true);
}

ParseOutcome parseBoundedInsitu(rapidjson::Document& doc, char* text,
                                std::vector<data::PackedRow>* packedRows) {
    rapidjson::InsituStringStream stream(text);
    return build<kFlags | rapidjson::kParseInsituFlag>(doc, stream, nullptr, packedRows);
}

ParseOutcome parseBoundedArriving(rapidjson::Document& doc, ArrivingText& text,
                                  std::vector<data::PackedRow>* packedRows) {
    return build<kFlags>(doc, text, nullptr, packedRows);
}

std::string parseErrorText(const ParseOutcome& outcome) {
    if (outcome.tooDeep)
        return "níveis aninhados demais (mais de " + std::to_string(kMaxDepth) + ").";
    if (!outcome.refused.empty()) return outcome.refused;
    return std::string("JSON inválido na posição ") + std::to_string(outcome.result.Offset()) +
           " (" + rapidjson::GetParseError_En(outcome.result.Code()) + ").";
}

}  // namespace pedweb::http::detail
