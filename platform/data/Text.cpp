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
