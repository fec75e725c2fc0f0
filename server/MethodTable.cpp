#include "MethodTable.h"

#include "MethodError.h"

#include <stdexcept>

#include "methods/Methods.h"

namespace pedweb::server {

const std::vector<MethodHandler>& methodTable() {
    namespace m = methods;
    namespace p = protocol::methods;
    static const std::vector<MethodHandler> table = [] {
        std::vector<MethodHandler> handlers = {
            {p::GetPedidoWeb, m::getPedidoWeb},
            {p::SetPedidoWeb, m::setPedidoWeb},
            {p::GetClieAux, m::getClieAux},
            {p::GetCliePedWeb, m::getCliePedWeb},
            {p::SetClieWeb, m::setClieWeb},
            {p::GetProdAux, m::getProdAux},
            {p::GetProdPedWeb, m::getProdPedWeb},
            {p::SetProdWeb, m::setProdWeb},
            {p::GetFotoPedWeb, m::getFotoPedWeb},
            {p::SetFotoWeb, m::setFotoWeb},
            {p::GetSeqFoto, m::getSeqFoto},
            {p::GetModPedWeb, m::getModPedWeb},
            {p::SetModWeb, m::setModWeb},
            {p::GetPedPedWeb, m::getPedPedWeb},
            {p::GetItemPedWeb, m::getItemPedWeb},
            {p::GetPrecoBase, m::getPrecoBase},
            {p::GetTipoRece, m::getTipoRece},
            {p::GetFormPgto, m::getFormPgto},
            {p::SetDel_TodosProd, m::setDelTodosProd},
            {p::GetCliente, m::getCliente},
            {p::GetProd, m::getProd},
            {p::GetWeb, m::getWeb},
            {p::GetPreco, m::getPreco},
            {p::GetMod, m::getMod},
            {p::SetCadAuto, m::setCadAuto},
            {p::GetEstoque, m::getEstoque},
            {p::SetEstoque, m::setEstoque},
        };
        // One handler for each method of the protocol, in its order.
        if (handlers.size() != protocol::kMethods.size())
            throw std::logic_error("the method table does not cover the protocol");
        for (std::size_t i = 0; i < handlers.size(); ++i)
            if (&handlers[i].method != protocol::kMethods[i])
                throw std::logic_error("the method table is out of the protocol's order at " +
                                       std::string(handlers[i].method.name));
        return handlers;
    }();
    return table;
}

const MethodHandler* findMethod(std::string_view name) {
    for (const auto& entry : methodTable())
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
                                             ": o campo " + field + " em \"" + side +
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
