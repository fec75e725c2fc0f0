/*
 * Checks, repairs, counts, converts and cuts UTF-8 by looking at raw bytes. Counting and cutting
 * rest on one test, (byte & 0xC0) == 0x80, which is true for continuation bytes. The strict rules
 * sit in sequenceLength, which validUtf8 and repairUtf8 share, so both agree on what is well
 * formed. Decoding and encoding do their own bit arithmetic. The functions share no state.
 */
#include "Utf8.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace pedweb::data {

// "é" is C3 A9: only C3 fails the continuation test, so the count is 1. Ill-formed input is not
// detected.
std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// Length of the well-formed sequence at p (1 to 4), or 0 when it is not one.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    int extra = 0;
    // The smallest code point that needs this many bytes; a lower result means an overlong form,
    // such as C0 80 for 0.
    std::uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        min = 0x10000;
    } else {
        // A stray continuation byte or F8 to FF cannot start a sequence.
        return 0;
    }
    // Lead and continuation bytes must all fit before end, so p[i] below stays inside the text.
    if (end - p <= extra) return 0;
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07. For C3 A9 this gives 3, and
    // the loop makes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are refused.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return extra + 1;
}

}  // namespace

bool validUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Eight ASCII bytes at a time, the common case.
        if (end - p >= 8) {
            std::uint64_t chunk;
            // memcpy because p may stand at an unaligned address. The mask then tests the top bit
            // of all eight bytes at once, whatever the byte order.
            std::memcpy(&chunk, p, 8);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {  // the ASCII tail of a short text
            ++p;
            continue;
        }
        const int n = sequenceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

std::string repairUtf8(std::string_view text) {
    if (validUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const int n = sequenceLength(p, end);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Stepping over at least one byte keeps the loop moving. In "a", E2 82, "b" the E2
            // fails at "b", one U+FFFD is written, 82 is skipped and "b" survives.
            ++p;
            // The rest of a broken sequence goes with its lead byte.
            while (p < end && (*p & 0xC0) == 0x80) ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
        p += n;
    }
    return out;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        // The negative case is tested first, since adding -1 to the unsigned i could wrap around.
        if (extra < 0 || i + extra >= text.size())
            throw std::invalid_argument("texto UTF-8 inválido");
        // ASCII is taken whole: the mask for extra = 0 would be 0x3F and turn 'a' (0x61) into
        // 0x21.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) throw std::invalid_argument("texto UTF-8 inválido");
            c = (c << 6) | (cont & 0x3F);
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// Six bits go to each continuation byte and the rest to the lead: U+20AC becomes E2 82 AC.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) out += encodeUtf8(c);
    return out;
}

// The lead ED covers U+D000 to U+DFFF, and a second byte from A0 up marks the surrogate half. ED
// 95 9C (U+D55C) therefore passes. ED is never a continuation byte, so memchr hits only leads in
// otherwise well-formed text.
bool holdsSurrogate(std::string_view decoded) {
    const char* p = decoded.data();
    const char* const end = p + decoded.size();
    while (p < end) {
        const void* hit = std::memchr(p, 0xED, static_cast<std::size_t>(end - p));
        if (!hit) return false;
        p = static_cast<const char*>(hit) + 1;
        if (p < end && static_cast<unsigned char>(*p) >= 0xA0) return true;
    }
    return false;
}

std::string truncateUtf8(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts at the lead of the first character too many, so the last kept one has all its
            // bytes: "ação" cut to 2 gives "aç", 3 bytes.
            if (seen == characters) return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

std::string clipUtf8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[cut] is the first byte dropped; while it is a continuation byte, the cut splits a
    // character and moves back. "ação" clipped to 2 bytes gives "a".
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace pedweb::data
