#pragma once
// The remote methods: each method of the protocol with its handler, in one
// table written from the protocol's list (protocol/MethodList.h).
#include <string_view>
#include <span>

#include "MethodContext.h"
#include "protocol/Methods.h"

namespace pedweb::server {

using Handler = http::RpcResult (*)(MethodContext&, const Args&);

struct MethodHandler {
    const protocol::Method& method;
    Handler handler;
};

std::span<const MethodHandler> methodTable();
const MethodHandler* findMethod(std::string_view name);

// Throws MethodError (-32602) when the arguments do not fit the method.
void checkArguments(const protocol::Method& method, const Params& params);

}  // namespace pedweb::server
