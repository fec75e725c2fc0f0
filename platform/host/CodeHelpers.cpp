/*
 * Trims and zero-fills codes, strips registration numbers to their digits and picks the edit mask
 * for an entry. The functions share no state, and only NormalizeDocument changes its argument.
 */
#include "CodeHelpers.h"

#include <algorithm>

namespace pedweb::host {

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string PadCode(std::string_view text, int width) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(' ');
    std::string code(text.substr(first, last - first + 1));
    // Compared as int, so a zero or negative width adds nothing and the subtraction cannot wrap
    // below zero.
    if (static_cast<int>(code.size()) < width)
        code.insert(0, static_cast<std::size_t>(width) - code.size(), '0');
    return code;
}

std::string& NormalizeDocument(std::string& text) {
    std::erase_if(text, [](char c) { return c < '0' || c > '9'; });
    return text;
}

std::string PersonDocumentMask(std::string_view personType) {
    if (personType == "F") return "999.999.999-99;0;_";
    if (personType == "J") return "99.999.999/9999-99;0;_";
    if (personType == "I") return "99999999999999;0;_";
    return {};
}

std::string ProductCodeMask(int /*kind*/) { return "99.99.9999;1;_"; }

}  // namespace pedweb::host
