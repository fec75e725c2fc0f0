#pragma once
// The server connection's transport over JSON-RPC/HTTP.
#include <memory>
#include <string>

#include "host/RemoteCall.h"

namespace pedweb::hostapp {

// `token` is sent with every call ("Authorization: Bearer").
std::unique_ptr<host::RemoteTransport> openHttpTransport(const host::ConnectionTarget& target,
                                                         const std::string& token);
// The factory the host application installs: every transport sends `token`.
host::TransportFactory httpTransportFactory(std::string token);

}  // namespace pedweb::hostapp
