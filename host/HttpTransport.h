#pragma once
// The server connection's transport over JSON-RPC/HTTP.
#include <memory>

#include "host/RemoteCall.h"

namespace pedweb::hostapp {

std::unique_ptr<host::RemoteTransport> openHttpTransport(const host::ConnectionTarget& target);

}  // namespace pedweb::hostapp
