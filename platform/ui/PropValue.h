#pragma once
// A small value tree for control snapshots (what the driver's inspect
// reports): null, bool, int, text, list, or a map that keeps its key order.
// Kept free of any JSON library; the driver serialises it.
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pedweb::ui {

class PropValue {
  public:
    using List = std::vector<PropValue>;
    using Map = std::vector<std::pair<std::string, PropValue>>;
    using Variant = std::variant<std::monostate, bool, int, std::string, List, Map>;

    PropValue() = default;
    PropValue(std::nullptr_t) {}
    PropValue(bool b) : value_(b) {}
    PropValue(int i) : value_(i) {}
    PropValue(std::string s) : value_(std::move(s)) {}
    PropValue(std::string_view s) : value_(std::string(s)) {}
    PropValue(const char* s) : value_(std::string(s)) {}
    PropValue(List l) : value_(std::move(l)) {}
    PropValue(Map m) : value_(std::move(m)) {}

    const Variant& variant() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    const T& as() const {
        return std::get<T>(value_);
    }

    // Map lookup; nullptr when this is not a map or has no such key.
    const PropValue* find(std::string_view key) const;

    bool operator==(const PropValue&) const = default;

  private:
    Variant value_;
};

// Builds a map in key order: map.set("name", ...).
class PropMap {
  public:
    PropMap& set(std::string key, PropValue value);
    PropValue::Map take() { return std::move(entries_); }

  private:
    PropValue::Map entries_;
};

}  // namespace pedweb::ui
