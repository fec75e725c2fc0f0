#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace pedweb::data {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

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
        return 0;
    }
    if (end - p <= extra) return 0;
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

}  // namespace pedweb::data

namespace pedweb::data {

namespace {

// The plain letter of an accented Latin letter (U+00C0..U+00FF), lower case;
// 0 for the others of that block.
char plainLatin(char32_t c) {
    static constexpr const char* kBase =
        "aaaaaaaceeeeiiii"   // U+00C0..U+00CF
        "dnooooo\0ouuuuyps"  // U+00D0..U+00DF (× and ß kept)
        "aaaaaaaceeeeiiii"   // U+00E0..U+00EF
        "dnooooo\0ouuuuypy"; // U+00F0..U+00FF (÷ kept)
    if (c < 0xC0 || c > 0xFF) return 0;
    const char base = kBase[c - 0xC0];
    return c == 0xD7 || c == 0xDF || c == 0xF7 || c == 0xDE || c == 0xFE ? 0 : base;
}

}  // namespace

std::string foldForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
            ++i;
            continue;
        }
        // Two-byte sequences hold the accented Latin letters.
        if ((lead & 0xE0) == 0xC0 && i + 1 < text.size()) {
            const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) |
                               (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            if (char plain = plainLatin(c)) {
                out += plain;
                i += 2;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

}  // namespace pedweb::data
