// The ":NAME" parameter finder over any query text: as many '?' out as
// names found, and quoted literals passed through unchanged in length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/MultiDialectQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto prepared = pedweb::host::prepareParameters(text);
    const auto marks = static_cast<std::size_t>(
        std::count(prepared.sql.begin(), prepared.sql.end(), '?') -
        std::count(text.begin(), text.end(), '?'));
    if (marks != prepared.names.size()) std::abort();
    for (const auto& name : prepared.names)
        if (name.empty()) std::abort();
    return 0;
}
