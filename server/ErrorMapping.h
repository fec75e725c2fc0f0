#pragma once
// The one place where an exception becomes a JSON-RPC error.
#include <exception>
#include <string>

#include "adapters/http/JsonRpc.h"

namespace pedweb::server {

// `detail` receives the internal cause for the log; the failure's message
// never carries it.
http::RpcFailure toFailure(std::exception_ptr error, std::string& detail);

}  // namespace pedweb::server
