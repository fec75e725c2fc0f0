#pragma once
// The remote object that serves these screens and its methods.
#include <array>
#include <string_view>

namespace pedweb::frame {

inline constexpr std::string_view kServerGuid = "{7DF8FC88-0472-48F2-92FB-76586C2BDACC}";
inline constexpr std::string_view kServerName = "Ped14000.rdmPedWebService";

// Every method of the remote object, in catalogue order.
inline constexpr std::array<std::string_view, 25> kRemoteMethods = {
    "GetPedidoWeb", "SetPedidoWeb", "GetClieAux",   "GetCliePedWeb",    "SetClieWeb",
    "GetProdAux",   "GetProdPedWeb", "SetProdWeb",  "GetFotoPedWeb",    "SetFotoWeb",
    "GetSeqFoto",   "GetModPedWeb", "SetModWeb",    "GetPedPedWeb",     "GetItemPedWeb",
    "GetPrecoBase", "GetTipoRece",  "GetFormPgto",  "SetDel_TodosProd", "GetCliente",
    "GetProd",      "GetWeb",       "GetPreco",     "GetMod",           "SetCadAuto"};

}  // namespace pedweb::frame
