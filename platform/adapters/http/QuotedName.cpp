#include "QuotedName.h"

namespace pedweb::http {

std::string quotedName(std::string_view name) {
    if (name.size() <= kMaxQuotedName) return std::string(name);
    std::size_t keep = kMaxQuotedName;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return std::string(name.substr(0, keep)) + "…";
}

}  // namespace pedweb::http
