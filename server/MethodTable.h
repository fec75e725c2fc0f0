#pragma once
// The remote methods: name, argument kinds and handler, in one table.
#include <string_view>
#include <vector>

#include "MethodContext.h"

namespace pedweb::server {

enum class ArgKind { Text, Delta };

using Handler = http::RpcResult (*)(MethodContext&, const Params&);

struct MethodSpec {
    std::string_view name;
    std::vector<ArgKind> args;
    Handler handler;
};

const std::vector<MethodSpec>& methodTable();
const MethodSpec* findMethod(std::string_view name);

// Throws MethodError (-32602) when the arguments do not fit the method.
void checkArguments(const MethodSpec& method, const Params& params);

}  // namespace pedweb::server
