#pragma once
// The remote object's methods, one row each, in catalogue order: the method's
// name, its arguments (a list of `arguments`) and its reply's layout (one of
// `replies`: kNone for writes and commands, or a command's named counts).
// This list is the one place a
// method is declared: the protocol's constants (Methods.h), the server's
// handler declarations and its method table are all written from it, so a
// method is added by a row here and its handler in the server.
//
// Each row is M(name, arguments, reply); the includer defines M.
#define PEDWEB_REMOTE_METHODS(M)                                  \
    M(GetPedidoWeb, kWebService, kWebServiceRecords)              \
    M(SetPedidoWeb, kDelta, kNone)                                \
    M(GetClieAux, kWebService, kSiteClients)                      \
    M(GetCliePedWeb, kWebServiceAndClient, kWebServiceClients)    \
    M(SetClieWeb, kDelta, kNone)                                  \
    M(GetProdAux, kWebService, kSiteProducts)                     \
    M(GetProdPedWeb, kWebServiceProductAndPriceTable, kWebServiceProducts) \
    M(SetProdWeb, kDelta, kNone)                                  \
    M(GetFotoPedWeb, kWebServiceProductAndPhoto, kProductPhotos)  \
    M(SetFotoWeb, kDelta, kNone)                                  \
    M(GetSeqFoto, kWebServiceAndProduct, kLastPhotoNumber)        \
    M(GetModPedWeb, kWebServiceAndPaymentMode, kWebServicePaymentModes) \
    M(SetModWeb, kDelta, kNone)                                   \
    M(GetPedPedWeb, kWebServiceAndOrder, kReceivedOrders)         \
    M(GetItemPedWeb, kWebServiceOrderAndItem, kReceivedOrderItems) \
    M(GetPrecoBase, kPriceTable, kPriceTables)                    \
    M(GetTipoRece, kReceiptType, kReceiptTypes)                   \
    M(GetFormPgto, kPaymentForm, kPaymentForms)                   \
    M(SetDel_TodosProd, kWebService, kNone)                       \
    M(GetCliente, kClient, kClientChoices)                        \
    M(GetProd, kPriceTableAndProduct, kProductChoices)            \
    M(GetWeb, kWebService, kWebServiceChoices)                    \
    M(GetPreco, kPriceTable, kPriceTables)                        \
    M(GetMod, kPaymentMode, kPaymentModeChoices)                  \
    M(SetCadAuto, kAutoRegistration, kRegistrationCounts)         \
    M(GetEstoque, kBranchAndProduct, kProductStock)               \
    M(SetEstoque, kDelta, kNone)
