#include "Utf8.h"

#include <cstring>

#include "data/Text.h"

namespace pedweb::http::detail {

bool validUtf8(std::string_view text) { return data::validUtf8(text); }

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

}  // namespace pedweb::http::detail
