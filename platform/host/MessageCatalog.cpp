#include "MessageCatalog.h"

#include "data/Text.h"

namespace pedweb::host {

TMessageCatalog::TMessageCatalog(std::string name, std::initializer_list<std::string_view> lines)
    : name_(std::move(name)) {
    for (auto line : lines) addLine(line);
}

void TMessageCatalog::addLine(std::string_view line) {
    auto bar = line.find('|');
    if (bar == std::string_view::npos) return;
    entries_.emplace_back(std::string(line.substr(0, bar)), std::string(line.substr(bar + 1)));
}

std::optional<std::string> TMessageCatalog::find(std::string_view key) const {
    for (const auto& [k, text] : entries_)
        if (data::equalsNoCase(k, key)) return text;
    return std::nullopt;
}

std::string CatalogText(const TMessageCatalog& catalog, std::string_view key) {
    return catalog.find(key).value_or(std::string(key));
}

const TMessageCatalog& StandardMessages() {
    static const TMessageCatalog standard{
        "msgMensagensPadroes",
        {
            "Excl|Confirma a exclusão do registro?",
            "Canc|Confirma o cancelamento das alterações?",
            "Sim|Sim",
            "Não|Não",
            "Conf|Confirma a gravação do registro?",
        }};
    return standard;
}

}  // namespace pedweb::host
