#include "MethodTable.h"

#include "MethodError.h"

#include <iterator>

#include "adapters/http/QuotedName.h"
#include "methods/Methods.h"

namespace pedweb::server {

namespace {

// One row per method of the protocol's list, in its order: the table can
// neither miss a method nor hold one the protocol does not declare.
#define PEDWEB_TABLE_ROW(name, args, reply) {protocol::methods::name, &methods::name},
constexpr MethodHandler kHandlers[] = {PEDWEB_REMOTE_METHODS(PEDWEB_TABLE_ROW)};
#undef PEDWEB_TABLE_ROW

constexpr bool followsTheProtocol() {
    if (std::size(kHandlers) != protocol::kMethods.size()) return false;
    for (std::size_t i = 0; i < std::size(kHandlers); ++i)
        if (&kHandlers[i].method != protocol::kMethods[i]) return false;
    return true;
}
static_assert(followsTheProtocol(), "the method table must follow the protocol's list");

}  // namespace

std::span<const MethodHandler> methodTable() {
    return kHandlers;
}

const MethodHandler* findMethod(std::string_view name) {
    for (const auto& entry : kHandlers)
        if (entry.method.name == name) return &entry;
    return nullptr;
}

namespace {

// A NUL character has no place in this system's texts, and PostgreSQL would
// cut the text there: refused on every store, so that none keeps less than
// was sent.
bool holdsNul(const data::Value& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text && text->find('\0') != std::string::npos;
}

void refuseNul(const std::string& where, const data::NamedValues& values, std::size_t change,
               const char* side) {
    for (const auto& [field, value] : values)
        if (holdsNul(value))
            throw MethodError::invalidParams(where + ", alteração " + std::to_string(change + 1) +
                                             ": o campo " + http::quotedName(field) + " em \"" + side +
                                             "\" contém o caractere nulo (U+0000), que não é "
                                             "aceito em textos.");
}

}  // namespace

void checkArguments(const protocol::Method& method, const Params& params) {
    const std::string name(method.name);
    if (params.size() != method.arguments.size()) {
        throw MethodError::invalidParams(
            "O método " + name + " espera " + std::to_string(method.arguments.size()) +
            " parâmetro(s), " + "recebeu " + std::to_string(params.size()) + ".");
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string position = "O parâmetro " + std::to_string(i + 1) + " de " + name;
        if (method.arguments[i].kind == protocol::ArgKind::Delta) {
            const auto* delta = std::get_if<data::Delta>(&params[i]);
            if (!delta) throw MethodError::invalidParams(position + " deve ser um delta.");
            for (std::size_t c = 0; c < delta->changes.size(); ++c) {
                refuseNul(position, delta->changes[c].oldValues, c, "old");
                refuseNul(position, delta->changes[c].newValues, c, "new");
            }
            continue;
        }
        const auto* value = std::get_if<data::Value>(&params[i]);
        if (!value || !(std::holds_alternative<std::string>(*value) || data::isNull(*value)))
            throw MethodError::invalidParams(position + " deve ser um texto.");
        if (holdsNul(*value))
            throw MethodError::invalidParams(
                position + " contém o caractere nulo (U+0000), que não é aceito em textos.");
    }
}

}  // namespace pedweb::server
