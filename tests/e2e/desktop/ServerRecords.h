#pragma once
// The web-service parameter records as the application server holds them,
// read over a connection of their own (not the screen's).
#include <map>
#include <string>

namespace pedweb::desktop {

// Field name to value text.
using Record = std::map<std::string, std::string>;

// Every record, by its number; throws when the server does not answer.
std::map<std::string, Record> serverRecords(const std::string& host, int port);

}  // namespace pedweb::desktop
