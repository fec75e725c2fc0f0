#include "ui/PropValue.h"

namespace pedweb::ui {

const PropValue* PropValue::find(std::string_view key) const {
    auto map = std::get_if<Map>(&value_);
    if (!map) return nullptr;
    for (const auto& [k, v] : *map)
        if (k == key) return &v;
    return nullptr;
}

PropMap& PropMap::set(std::string key, PropValue value) {
    for (auto& [k, v] : entries_) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace pedweb::ui
