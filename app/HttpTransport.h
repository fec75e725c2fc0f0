#pragma once
// The server connection's transport over JSON-RPC/HTTP.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "adapters/http/RpcClient.h"
#include "host/RemoteCall.h"

namespace pedweb::hostapp {

// How the host reaches the application server beyond its address.
struct AppServerLink {
    std::string token;   // sent with every call ("Authorization: Bearer")
    bool tls = false;    // https, the server's certificate and name verified
    std::string caFile;  // authorities trusted besides the system's ("" none)
    std::chrono::milliseconds timeout = http::kDefaultReadTimeout;  // a call's deadline
    // How a call waits for its answer (the front end's runCallWaiting);
    // unset: it blocks where it was made.
    std::function<void(const std::function<void()>&)> runWaiting;
};

std::unique_ptr<host::RemoteTransport> openHttpTransport(const host::ConnectionTarget& target,
                                                         const AppServerLink& link);
// The factory the host application installs: every transport uses `link`.
host::TransportFactory httpTransportFactory(AppServerLink link);
// Plain HTTP with `token`, for a server on loopback.
host::TransportFactory httpTransportFactory(std::string token);

}  // namespace pedweb::hostapp
