#pragma once
// The reference page of the remote object's methods (docs/methods.md),
// written from the protocol's declarations so that it cannot drift from
// what the module sends and the server accepts.
#include <string>

namespace pedweb::protocol {

std::string methodReference();

}  // namespace pedweb::protocol
