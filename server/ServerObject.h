#pragma once
// The remote object this server serves, as clients name it in their headers.
#include <string_view>

namespace pedweb::server {

inline constexpr std::string_view kServerName = "Ped14000.rdmPedWebService";
inline constexpr std::string_view kServerGuid = "{7DF8FC88-0472-48F2-92FB-76586C2BDACC}";

}  // namespace pedweb::server
