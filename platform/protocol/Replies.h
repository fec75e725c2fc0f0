#pragma once
// The layout of every read's reply: its columns in row order, with their
// types and text sizes. The server writes its packets in these layouts and
// the screens make the fields of their data sets from them.
#include "Columns.h"

namespace pedweb::protocol::replies {

// The reply of a write or a command: no packet.
inline constexpr Layout kNone{};

// A number that a command's reply carries by name in its "counts" object,
// besides "applied"; `meaning` is what the method reference says of it.
struct Count {
    std::string_view name;
    std::string_view meaning;
};

// A command's reply with named counts and no packet.
struct CommandReply {
    std::span<const Count> counts;
};

// What an automatic registration did with each group it was asked for; the
// counts of a group that was not asked for are absent.
inline constexpr Count kRegistrationCountList[] = {
    {"clientsAttached", "clients attached now"},
    {"clientsPresent", "clients asked for that were attached already, skipped"},
    {"clientsInactive", "inactive clients, skipped when all clients were asked for"},
    {"productsAttached", "products attached now"},
    {"productsPresent", "products asked for that were attached already, skipped"},
    {"productsUnpriced",
     "products of the range, or of the whole catalogue when all were asked for, "
     "that have no price in the price table, skipped"},
    {"paymentModesAttached", "payment modes attached now"},
    {"paymentModesPresent", "payment modes asked for that were attached already, skipped"}};
inline constexpr CommandReply kRegistrationCounts{kRegistrationCountList};

// The web-service parameter records.
inline constexpr Column kWebServiceRecords[] = {
    text("NRSEQWEBSERVICE", 4),  text("DSWEBSERVICE", 50),    text("DSWEBSERVICEURL", 100),
    text("DSCHAVECLIENTE", 100), text("DSSENHACLIENTE", 100), text("CDPRECOBASE", 2),
    text("DSPRECOBASE", 30),     text("CDOPERADOR", 12),      text("NMOPERADOR", 40),
    text("IDTIPOOPERWEB", 1),    text("CDTIPOOPERWEB", 2),    text("NMTIPOOPER", 30),
    text("CDFILIAL", 4),         text("NMFILIAL", 30),        text("CDVENDEDOR", 4),
    text("NMRAZSOCVEN", 50),     text("CDMODPGTO", 5),        text("DSMODPGTO", 100),
    text("RODAPE", 55),          text("IDUTTABELAAUX", 1),    text("IDTIPOPEDIDOWEB", 1)};

// The web services to choose from in the automatic registration.
inline constexpr Column kWebServiceChoices[] = {text("NRSEQWEBSERVICE", 4),
                                                text("DSWEBSERVICE", 50), text("CDPRECOBASE", 2),
                                                text("DSPRECOBASE", 30)};

// The clients that registered on the web site.
inline constexpr Column kSiteClients[] = {text("RODAPE", 131),        number("NRORG"),
                                          text("NRSEQWEBSERVICE", 4), text("CDCLIENTE", 30),
                                          text("NMCLIENTE", 100),     text("NMSOBRENOME", 100),
                                          text("DSEMAILCLIE", 100)};

// The clients published through a web service.
inline constexpr Column kWebServiceClients[] = {
    text("CDCLIENTE", 21),      text("IDTPIJURCLIE", 1),   text("NRINSJURCLIE", 20),
    text("NMRAZSOCCLIE", 50),   text("NMFANTCLIE", 50),    text("IDCLIEATIV", 1),
    text("DSEMAILCLIE", 100),   text("RODAPE", 71),        text("CDSENHACLIE", 200),
    text("CDVENDEDOR", 4),      text("NMRAZSOCVEN", 50),   text("CDMODPGTO", 5),
    text("NRSEQWEBSERVICE", 4), text("DSMODPGTO", 100),    text("CDPRECOBASE", 2),
    text("DSPRECOBASE", 30),    text("CDCLIEEXTERNO", 20), dateTime("DTULTATUCLIE"),
    dateTime("DTULTALTCLIE"),   text("IDATUALIZADO", 1)};

// The host's active clients, to pick or select.
inline constexpr Column kClientChoices[] = {
    text("IDMARCADO", 1),     text("CDCLIENTE", 21),    text("IDTPIJURCLIE", 1),
    text("NRINSJURCLIE", 20), text("NMRAZSOCCLIE", 50), text("NMFANTCLIE", 50),
    text("DSEMAILCLIE", 100), text("DSENDECLIE", 50),   text("IDCLIEATIV", 1)};

// The products that the web site registered.
inline constexpr Column kSiteProducts[] = {text("RODAPE", 81), number("NRORG"),
                                           text("NRSEQWEBSERVICE", 4), text("CDPRODUTO", 20),
                                           text("NMPRODUTO", 60)};

// The products published through a web service, with their prices.
inline constexpr Column kWebServiceProducts[] = {
    text("NRSEQWEBSERVICE", 4), text("CDPRODUTO", 10),    text("CDARVPROD", 20),
    text("NMPRODUTO", 50),      text("SGUNIDADE", 10),    number("VRITEPREBASE"),
    dateTime("DTINIVALIPB"),    dateTime("DTFIMVALIPB"),  text("RODAPE", 71),
    number("VRTOTALPROMO"),     dateTime("DTINIPROMO"),   dateTime("DTFINPROMO"),
    text("DSDESCRICAO", 1000),  text("DSRESUMO", 1000),   text("CDPRODEXTERNO", 20),
    text("IDATUALIZADO", 1),    dateTime("DTULTATUPROD"), dateTime("DTULTALTPROD")};

// The products of a price table, to pick or select.
inline constexpr Column kProductChoices[] = {
    text("IDMARCADO", 1),    text("CDPRODUTO", 10),   text("CDARVPROD", 20),
    text("NMPRODUTO", 50),   text("SGUNIDADE", 10),   number("VRITEPREBASE"),
    dateTime("DTINIVALIPB"), dateTime("DTFIMVALIPB"), number("VRTOTALPROMO"),
    dateTime("DTINIPROMO"),  dateTime("DTFINPROMO"),  text("DSOBSNUTR", 1000)};

// The photos of a published product.
inline constexpr Column kProductPhotos[] = {text("RODAPE", 260),     text("NRSEQWEBSERVICE", 4),
                                            text("CDPRODUTO", 10),   text("NRSEQPROD", 4),
                                            text("DSLINKFOTO", 255), text("IDFOTOPRINC", 1)};

// The stock of products per branch, kept by the host application.
inline constexpr Column kProductStock[] = {text("CDFILIAL", 4),   text("CDPRODUTO", 10),
                                           text("CDARVPROD", 20), text("NMPRODUTO", 50),
                                           number("QTESTOQUE"),   dateTime("DTULTALT")};

// The highest number among a product's photos (one row, null when none).
inline constexpr Column kLastPhotoNumber[] = {number("NRSEQPROD")};

// The payment modes published through a web service.
inline constexpr Column kWebServicePaymentModes[] = {
    text("NRSEQWEBSERVICE", 4), text("CDMODPGTO", 5),  text("DSMODPGTO", 100),
    text("CDMODEXTERNO", 20),   text("CDTIPORECE", 3), text("NMTIPORECE", 40),
    text("IDTIPORECE", 1),      number("VRTAXAADMI"),  text("NRDIASADMI", 3),
    text("CDFORMPGTO", 2),      text("RODAPE", 106),   text("NMFORMPGTO", 30),
    text("IDTPFORPGTOMOD", 1)};

// The host's payment modes, to select.
inline constexpr Column kPaymentModeChoices[] = {text("IDMARCADO", 1), text("CDMODPGTO", 5),
                                                 text("DSMODPGTO", 100)};

inline constexpr Column kReceiptTypes[] = {text("CDTIPORECE", 3), text("NMTIPORECE", 40),
                                           text("IDTIPORECE", 1), number("VRTAXAADMI"),
                                           text("NRDIASADMI", 3)};

inline constexpr Column kPaymentForms[] = {text("CDFORMPGTO", 2), text("NMFORMPGTO", 30)};

inline constexpr Column kPriceTables[] = {text("CDPRECOBASE", 2), text("DSPRECOBASE", 30)};

// The orders received through a web service.
inline constexpr Column kReceivedOrders[] = {
    text("NRSEQWEBSERVICE", 4), text("CDFILIAL", 4),      text("NRPEDIDO", 10),
    text("CDPEDEXTERNO", 20),   dateTime("DTPEDIDO"),     dateTime("DTENTPED"),
    text("IDTPIJURCLIE", 1),    text("NRINSJURCLIE", 20), text("NMRAZSOCCLIE", 50),
    text("RODAPE", 71),         text("IDSITPEDIDO", 1),   text("CDCLIEEXTERNO", 20)};

// The items of a received order.
inline constexpr Column kReceivedOrderItems[] = {
    text("RODAPE", 71),         text("NRSEQWEBSERVICE", 4), text("CDFILIAL", 4),
    text("NRPEDIDO", 10),       text("NRITEMPED", 10),      text("CDPEDEXTERNO", 20),
    text("CDITPEDEXTERNO", 20), text("CDPRODUTO", 10),      text("CDARVPROD", 20),
    text("NMPRODUTO", 50),      text("CDPRODEXTERNO", 20),  text("IDSITITEMPED", 1)};

}  // namespace pedweb::protocol::replies
