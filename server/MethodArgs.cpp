#include "MethodArgs.h"

#include <stdexcept>

namespace pedweb::server {

std::size_t Args::position(std::string_view name, protocol::ArgKind kind) const {
    for (std::size_t i = 0; i < method_.arguments.size(); ++i)
        if (method_.arguments[i].name == name && method_.arguments[i].kind == kind) return i;
    throw std::logic_error(std::string(method_.name) + " declares no argument " + std::string(name) +
                           " of that kind");
}

std::string Args::text(std::string_view name) const {
    const auto& value = std::get<data::Value>(params_.at(position(name, protocol::ArgKind::Text)));
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

const data::Delta& Args::delta() const {
    return std::get<data::Delta>(params_.at(position("delta", protocol::ArgKind::Delta)));
}

}  // namespace pedweb::server
