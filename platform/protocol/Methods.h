#pragma once
// The remote object's methods: each one's name, its arguments in call order
// with their kinds, and the layout of its reply (none for writes and
// commands). The screens call through these constants and the server builds
// its method table from them.
#include <array>
#include <span>
#include <string_view>

#include "Columns.h"
#include "Replies.h"

namespace pedweb::protocol {

enum class ArgKind { Text, Delta };

struct Argument {
    std::string_view name;
    ArgKind kind = ArgKind::Text;
};

struct Method {
    std::string_view name;
    std::span<const Argument> arguments;
    Layout reply;  // empty: the reply carries no packet
};

namespace arguments {

// A filter argument takes "T" for all or one code.
inline constexpr Argument kDelta[] = {{"delta", ArgKind::Delta}};
inline constexpr Argument kWebService[] = {{"webService"}};
inline constexpr Argument kWebServiceAndClient[] = {{"webService"}, {"client"}};
inline constexpr Argument kWebServiceProductAndPriceTable[] = {
    {"webService"}, {"product"}, {"priceTable"}};
inline constexpr Argument kWebServiceProductAndPhoto[] = {{"webService"}, {"product"}, {"photo"}};
inline constexpr Argument kWebServiceAndProduct[] = {{"webService"}, {"product"}};
inline constexpr Argument kWebServiceAndPaymentMode[] = {{"webService"}, {"paymentMode"}};
inline constexpr Argument kWebServiceAndOrder[] = {{"webService"}, {"order"}};
inline constexpr Argument kWebServiceOrderAndItem[] = {{"webService"}, {"order"}, {"item"}};
inline constexpr Argument kPriceTable[] = {{"priceTable"}};
inline constexpr Argument kReceiptType[] = {{"receiptType"}};
inline constexpr Argument kPaymentForm[] = {{"paymentForm"}};
inline constexpr Argument kClient[] = {{"client"}};
inline constexpr Argument kPriceTableAndProduct[] = {{"priceTable"}, {"product"}};
inline constexpr Argument kPaymentMode[] = {{"paymentMode"}};
inline constexpr Argument kBranchAndProduct[] = {{"branch"}, {"product"}};
// The three selections are "T", "N" or a list of codes (Selection.h).
inline constexpr Argument kAutoRegistration[] = {{"webService"}, {"priceTable"},   {"clients"},
                                                 {"products"},   {"paymentModes"}, {"firstProduct"},
                                                 {"lastProduct"}};

}  // namespace arguments

namespace methods {

namespace a = arguments;
namespace r = replies;

inline constexpr Method GetPedidoWeb{"GetPedidoWeb", a::kWebService, r::kWebServiceRecords};
inline constexpr Method SetPedidoWeb{"SetPedidoWeb", a::kDelta, {}};
inline constexpr Method GetClieAux{"GetClieAux", a::kWebService, r::kSiteClients};
inline constexpr Method GetCliePedWeb{"GetCliePedWeb", a::kWebServiceAndClient,
                                      r::kWebServiceClients};
inline constexpr Method SetClieWeb{"SetClieWeb", a::kDelta, {}};
inline constexpr Method GetProdAux{"GetProdAux", a::kWebService, r::kSiteProducts};
inline constexpr Method GetProdPedWeb{"GetProdPedWeb", a::kWebServiceProductAndPriceTable,
                                      r::kWebServiceProducts};
inline constexpr Method SetProdWeb{"SetProdWeb", a::kDelta, {}};
inline constexpr Method GetFotoPedWeb{"GetFotoPedWeb", a::kWebServiceProductAndPhoto,
                                      r::kProductPhotos};
inline constexpr Method SetFotoWeb{"SetFotoWeb", a::kDelta, {}};
inline constexpr Method GetSeqFoto{"GetSeqFoto", a::kWebServiceAndProduct, r::kLastPhotoNumber};
inline constexpr Method GetModPedWeb{"GetModPedWeb", a::kWebServiceAndPaymentMode,
                                     r::kWebServicePaymentModes};
inline constexpr Method SetModWeb{"SetModWeb", a::kDelta, {}};
inline constexpr Method GetPedPedWeb{"GetPedPedWeb", a::kWebServiceAndOrder, r::kReceivedOrders};
inline constexpr Method GetItemPedWeb{"GetItemPedWeb", a::kWebServiceOrderAndItem,
                                      r::kReceivedOrderItems};
inline constexpr Method GetPrecoBase{"GetPrecoBase", a::kPriceTable, r::kPriceTables};
inline constexpr Method GetTipoRece{"GetTipoRece", a::kReceiptType, r::kReceiptTypes};
inline constexpr Method GetFormPgto{"GetFormPgto", a::kPaymentForm, r::kPaymentForms};
inline constexpr Method SetDel_TodosProd{"SetDel_TodosProd", a::kWebService, {}};
inline constexpr Method GetCliente{"GetCliente", a::kClient, r::kClientChoices};
inline constexpr Method GetProd{"GetProd", a::kPriceTableAndProduct, r::kProductChoices};
inline constexpr Method GetWeb{"GetWeb", a::kWebService, r::kWebServiceChoices};
inline constexpr Method GetPreco{"GetPreco", a::kPriceTable, r::kPriceTables};
inline constexpr Method GetMod{"GetMod", a::kPaymentMode, r::kPaymentModeChoices};
inline constexpr Method SetCadAuto{"SetCadAuto", a::kAutoRegistration, {}};
inline constexpr Method GetEstoque{"GetEstoque", a::kBranchAndProduct, r::kProductStock};
inline constexpr Method SetEstoque{"SetEstoque", a::kDelta, {}};

}  // namespace methods

// Every method of the remote object, in catalogue order.
inline constexpr std::array<const Method*, 27> kMethods = {
    &methods::GetPedidoWeb,     &methods::SetPedidoWeb, &methods::GetClieAux,
    &methods::GetCliePedWeb,    &methods::SetClieWeb,   &methods::GetProdAux,
    &methods::GetProdPedWeb,    &methods::SetProdWeb,   &methods::GetFotoPedWeb,
    &methods::SetFotoWeb,       &methods::GetSeqFoto,   &methods::GetModPedWeb,
    &methods::SetModWeb,        &methods::GetPedPedWeb, &methods::GetItemPedWeb,
    &methods::GetPrecoBase,     &methods::GetTipoRece,  &methods::GetFormPgto,
    &methods::SetDel_TodosProd, &methods::GetCliente,   &methods::GetProd,
    &methods::GetWeb,           &methods::GetPreco,     &methods::GetMod,
    &methods::SetCadAuto,       &methods::GetEstoque,   &methods::SetEstoque};

// The method of that name; nullptr when the object has none.
constexpr const Method* findMethod(std::string_view name) {
    for (const Method* method : kMethods)
        if (method->name == name) return method;
    return nullptr;
}

}  // namespace pedweb::protocol
