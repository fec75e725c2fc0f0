#pragma once
// The store's columns that keep secrets sealed, each with the key columns
// that name its rows. This list is what re-sealing under a new key walks and
// what tells whether a store keeps anything sealed; the server's writers and
// the connector's readers seal and open these same columns.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace pedweb::store {

struct SealedColumn {
    std::string_view table;
    std::string_view column;
    std::span<const std::string_view> keys;

    // What a value is bound to when sealed, its place: "TABLE.COLUMN"; a
    // sealed value copied to another column does not open there.
    std::string context() const { return std::string(table) + "." + std::string(column); }
};

namespace detail {
inline constexpr std::string_view kWebServiceKeys[] = {"NRSEQWEBSERVICE"};
inline constexpr std::string_view kWebServiceClientKeys[] = {"NRSEQWEBSERVICE", "CDCLIENTE"};
}  // namespace detail

// A web service's consumer secret for the shop's REST API.
inline constexpr SealedColumn kWebServiceSecret{"PEDIDOWEB", "DSSENHACIFRADA",
                                                detail::kWebServiceKeys};
// A client's password on the web shop, sent once when the client is published.
inline constexpr SealedColumn kClientPassword{"WSCLIENTE", "CDSENHACIFRADA",
                                              detail::kWebServiceClientKeys};

// The secret a web service's shop signs its webhook deliveries with, made
// and read by the connector.
inline constexpr SealedColumn kWebhookSecret{"WSSINCWEBHOOK", "DSSEGREDOCIFRADO",
                                             detail::kWebServiceKeys};

inline constexpr std::array kSealedColumns{kWebServiceSecret, kClientPassword, kWebhookSecret};

}  // namespace pedweb::store
