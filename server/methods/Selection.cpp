/*
 * Turns a selection text into a Selection, trying the three reserved words before reading the text
 * as a list of codes. A range that the caller does not admit and a list without any code both end
 * in a MethodError, so a returned List holds at least one code.
 */
#include "Selection.h"

#include <string_view>
#include <unordered_set>

#include "../MethodError.h"

namespace pedweb::server::methods {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

Selection parseSelection(const std::string& text, bool allowRange, const std::string& what) {
    if (text == "T") return {Selection::Kind::All, {}};
    if (text == "N") return {Selection::Kind::None, {}};
    if (text == "INTERVALO") {
        if (!allowRange)
            throw MethodError::invalidParams("A seleção de " + what + " não admite intervalo.");
        return {Selection::Kind::Range, {}};
    }
    Selection s{Selection::Kind::List, {}};
    // Repeats are dropped through a set of what was seen, so a long picked
    // list costs time in proportion to its length.
    std::unordered_set<std::string_view> seen;
    // `rest`, `item` and the views in `seen` all point into `text`, which outlives them; a code is
    // copied only when it is stored.
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        // The length test keeps a lone quote from counting as both ends. "'000123', 000123,,"
        // yields the single code 000123.
        if (item.size() >= 2 && (item.front() == '\'' || item.front() == '"') &&
            item.back() == item.front())
            item = item.substr(1, item.size() - 2);
        if (item.empty()) continue;
        if (seen.insert(item).second) s.codes.emplace_back(item);
    }
    // Reached by an empty text and by one made only of commas, blanks or empty quotes.
    if (s.codes.empty())
        throw MethodError::invalidParams("A seleção de " + what +
                                         " deve ser T, N ou uma lista de códigos.");
    return s;
}

}  // namespace pedweb::server::methods
