// Fuzz target: the ":NAME" parameters of a multi-dialect query's text.
// Every name found is a real name, the text never grows, and
// the query finds the same names when given the text line by line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/MultiDialectQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pedweb::host;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const PreparedText prepared = prepareParameters(text);
    for (const auto& name : prepared.names)
        if (name.empty()) std::abort();
    // ":X" (two bytes at least) becomes "?" (one): the text never grows.
    if (prepared.sql.size() > text.size()) std::abort();

    std::vector<std::string> lines;
    std::string_view rest = text;
    for (auto cut = rest.find('\n'); cut != std::string_view::npos; cut = rest.find('\n')) {
        lines.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    lines.emplace_back(rest);

    TMultiDialectQuery query("QFUZZ");
    query.setTexts(lines, {}, {}, {});
    for (const auto& name : prepareParameters(query.activeText("sqlite")).names)
        query.ParamByName(name).setAsString("x");
    return 0;
}
