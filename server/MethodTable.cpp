#include "MethodTable.h"

#include "MethodError.h"
#include "methods/Methods.h"

namespace pedweb::server {

const std::vector<MethodSpec>& methodTable() {
    using K = ArgKind;
    namespace m = methods;
    static const std::vector<MethodSpec> table = {
        {"GetPedidoWeb", {K::Text}, m::getPedidoWeb},
        {"SetPedidoWeb", {K::Delta}, m::setPedidoWeb},
        {"GetClieAux", {K::Text}, m::getClieAux},
        {"GetCliePedWeb", {K::Text, K::Text}, m::getCliePedWeb},
        {"SetClieWeb", {K::Delta}, m::setClieWeb},
        {"GetProdAux", {K::Text}, m::getProdAux},
        {"GetProdPedWeb", {K::Text, K::Text, K::Text}, m::getProdPedWeb},
        {"SetProdWeb", {K::Delta}, m::setProdWeb},
        {"GetFotoPedWeb", {K::Text, K::Text, K::Text}, m::getFotoPedWeb},
        {"SetFotoWeb", {K::Delta}, m::setFotoWeb},
        {"GetSeqFoto", {K::Text, K::Text}, m::getSeqFoto},
        {"GetModPedWeb", {K::Text, K::Text}, m::getModPedWeb},
        {"SetModWeb", {K::Delta}, m::setModWeb},
        {"GetPedPedWeb", {K::Text, K::Text}, m::getPedPedWeb},
        {"GetItemPedWeb", {K::Text, K::Text, K::Text}, m::getItemPedWeb},
        {"GetPrecoBase", {K::Text}, m::getPrecoBase},
        {"GetTipoRece", {K::Text}, m::getTipoRece},
        {"GetFormPgto", {K::Text}, m::getFormPgto},
        {"SetDel_TodosProd", {K::Text}, m::setDelTodosProd},
        {"GetCliente", {K::Text}, m::getCliente},
        {"GetProd", {K::Text, K::Text}, m::getProd},
        {"GetWeb", {K::Text}, m::getWeb},
        {"GetPreco", {K::Text}, m::getPreco},
        {"GetMod", {K::Text}, m::getMod},
        {"SetCadAuto",
         {K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text},
         m::setCadAuto},
    };
    return table;
}

const MethodSpec* findMethod(std::string_view name) {
    for (const auto& method : methodTable())
        if (method.name == name) return &method;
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

void checkArguments(const MethodSpec& method, const Params& params) {
    const std::string name(method.name);
    if (params.size() != method.args.size()) {
        throw MethodError::invalidParams("O método " + name + " espera " +
                                         std::to_string(method.args.size()) + " parâmetro(s), " +
                                         "recebeu " + std::to_string(params.size()) + ".");
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string position = "O parâmetro " + std::to_string(i + 1) + " de " + name;
        if (method.args[i] == ArgKind::Delta) {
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
