/*
 * Returns a name of up to 64 bytes whole, otherwise cut with an ellipsis added.
 */
#include "QuotedName.h"

#include "data/Utf8.h"

namespace pedweb::http {

std::string quotedName(std::string_view name) {
    if (name.size() <= kMaxQuotedName) return std::string(name);
    return data::clipUtf8(std::string(name), kMaxQuotedName) + "…";
}

}  // namespace pedweb::http
