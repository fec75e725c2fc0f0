#pragma once
// A screen's keyed message catalogue: lines "KEY|text" set in the screen's
// definition. The first bar ends the key; the text may hold bars of its own.
// Keys are matched without regard to letter case.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::host {

// A key of a message catalogue as the code asks for it: a constant declared
// beside its text (see Message), never a bare text, so that the key the code
// asks for and the key the catalogue holds are one declaration.
struct MessageKey {
    std::string_view name;
};

// A line of a catalogue as a screen declares it: the key and its text.
struct Message {
    MessageKey key;
    std::string_view text;
    constexpr operator MessageKey() const { return key; }
};

class TMessageCatalog {
public:
    explicit TMessageCatalog(std::string name = {}) : name_(std::move(name)) {}
    TMessageCatalog(std::string name, std::initializer_list<std::string_view> lines);
    TMessageCatalog(std::string name, std::span<const Message> messages);

    const std::string& name() const { return name_; }
    void addLine(std::string_view line);  // a line without a bar is ignored
    void add(const Message& message);
    std::optional<std::string> find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

// The text of a key; a key the catalogue does not hold returns the key itself.
std::string CatalogText(const TMessageCatalog& catalog, MessageKey key);

// The standard catalogue of the base screens (msgMensagensPadroes).
namespace standard {
inline constexpr Message Excl{{"Excl"}, "Confirma a exclusão do registro?"};
inline constexpr Message Canc{{"Canc"}, "Confirma o cancelamento das alterações?"};
inline constexpr Message Sim{{"Sim"}, "Sim"};
inline constexpr Message Nao{{"Não"}, "Não"};
inline constexpr Message Conf{{"Conf"}, "Confirma a gravação do registro?"};
inline constexpr Message kAll[] = {Excl, Canc, Sim, Nao, Conf};
}  // namespace standard
const TMessageCatalog& StandardMessages();

}  // namespace pedweb::host
