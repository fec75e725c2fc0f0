#pragma once
// The remote methods: each method of the protocol with its handler, in one
// table. Names, arguments and replies come from the protocol's declarations.
#include <string_view>
#include <vector>

#include "MethodContext.h"
#include "protocol/Methods.h"

namespace pedweb::server {

using Handler = http::RpcResult (*)(MethodContext&, const Params&);

struct MethodHandler {
    const protocol::Method& method;
    Handler handler;
};

const std::vector<MethodHandler>& methodTable();
const MethodHandler* findMethod(std::string_view name);

// Throws MethodError (-32602) when the arguments do not fit the method.
void checkArguments(const protocol::Method& method, const Params& params);

}  // namespace pedweb::server
