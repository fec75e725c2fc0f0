/*
 * Stores key and text pairs in the order added and finds them by a scan from the front, so with a
 * repeated key the first entry wins. Asking for text never fails: CatalogText falls back to the
 * key itself.
 */
#include "MessageCatalog.h"

#include "data/Text.h"

namespace pedweb::host {

TMessageCatalog::TMessageCatalog(std::string name, std::initializer_list<std::string_view> lines)
    : name_(std::move(name)) {
    for (auto line : lines) addLine(line);
}

TMessageCatalog::TMessageCatalog(std::string name, std::span<const Message> messages)
    : name_(std::move(name)) {
    for (const Message& message : messages) add(message);
}

void TMessageCatalog::add(const Message& message) {
    entries_.emplace_back(std::string(message.key.name), std::string(message.text));
}

void TMessageCatalog::addLine(std::string_view line) {
    // Only the first bar splits: "Del|Sim|Não" gives key "Del" and text "Sim|Não".
    auto bar = line.find('|');
    if (bar == std::string_view::npos) return;
    entries_.emplace_back(std::string(line.substr(0, bar)), std::string(line.substr(bar + 1)));
}

std::optional<std::string> TMessageCatalog::find(std::string_view key) const {
    for (const auto& [k, text] : entries_)
        if (data::equalsNoCase(k, key)) return text;
    return std::nullopt;
}

std::string CatalogText(const TMessageCatalog& catalog, MessageKey key) {
    return catalog.find(key.name).value_or(std::string(key.name));
}

const TMessageCatalog& StandardMessages() {
    // Built once, on the first call, so the returned reference stays good for later callers.
    static const TMessageCatalog catalog{"msgMensagensPadroes", standard::kAll};
    return catalog;
}

}  // namespace pedweb::host
