#pragma once
// A screen's keyed message catalogue: lines "KEY|text" set in the screen's
// definition. The first bar ends the key; the text may hold bars of its own.
// Keys are matched without regard to letter case.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::host {

class TMessageCatalog {
public:
    explicit TMessageCatalog(std::string name = {}) : name_(std::move(name)) {}
    TMessageCatalog(std::string name, std::initializer_list<std::string_view> lines);

    const std::string& name() const { return name_; }
    void addLine(std::string_view line);  // a line without a bar is ignored
    std::optional<std::string> find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

// The text of a key; a key the catalogue does not hold returns the key itself.
std::string CatalogText(const TMessageCatalog& catalog, std::string_view key);

// The standard catalogue of the base screens (questions "Excl", "Canc"...).
const TMessageCatalog& StandardMessages();

}  // namespace pedweb::host
