#pragma once
// The web-service parameter records as the application server holds them,
// read over a connection of their own (not the screen's).
#include <map>
#include <string>

#include "host/RemoteCall.h"

namespace pedweb::desktop {

// Field name to value text.
using Record = std::map<std::string, std::string>;

// Every record, by its number; throws when the server does not answer.
// `transports` is the application's, so the call carries its credentials.
std::map<std::string, Record> serverRecords(const host::TransportFactory& transports,
                                            const std::string& host, int port);

}  // namespace pedweb::desktop
