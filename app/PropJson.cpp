/*
 * Converts a control property value to JSON by visiting its variant: an unset value becomes null,
 * lists and maps recurse into their elements, and the remaining alternatives use the JSON type's
 * own conversion.
 */
#include "PropJson.h"

namespace pedweb::hostapp {

json propToJson(const ui::PropValue& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, ui::PropValue::List>) {
                // The explicit array keeps an empty list as [] instead of null.
                json a = json::array();
                for (const auto& e : x) a.push_back(propToJson(e));
                return a;
            } else if constexpr (std::is_same_v<T, ui::PropValue::Map>) {
                json o = json::object();
                for (const auto& [k, e] : x) o[k] = propToJson(e);
                return o;
            } else {
                return x;
            }
        },
        v.variant());
}

}  // namespace pedweb::hostapp
