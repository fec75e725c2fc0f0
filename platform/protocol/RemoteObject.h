#pragma once
// The remote object that serves the module's screens, as the client names it
// and the server recognises it.
#include <string_view>

namespace pedweb::protocol {

inline constexpr std::string_view kServerName = "Ped14000.rdmPedWebService";
inline constexpr std::string_view kServerGuid = "{7DF8FC88-0472-48F2-92FB-76586C2BDACC}";

}  // namespace pedweb::protocol
