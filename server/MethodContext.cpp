#include "MethodContext.h"

namespace pedweb::server {

std::vector<data::Value> CodeFilter::after(std::vector<data::Value> leading) const {
    leading.insert(leading.end(), params.begin(), params.end());
    return leading;
}

CodeFilter codeFilter(std::string_view column, const std::string& code) {
    // Two texts rather than one "(? = 'T' OR column = ?)": a plan made for
    // both cases could use no index for a single code.
    if (code == "T") return {"1 = 1", {}};
    return {std::string(column) + " = ?", {code}};
}

}  // namespace pedweb::server
