#pragma once
// The web-service records the connector works for, with the consumer secret
// unsealed in memory only.
#include <optional>
#include <string>
#include <vector>

#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::sync {

struct WebServiceRecord {
    std::string number;  // NRSEQWEBSERVICE
    std::string name;
    std::string url;
    std::string consumerKey;
    std::string consumerSecret;
    // Defaults stored on each received order, under the record's own names.
    std::string branch;         // CDFILIAL
    std::string salesman;       // CDVENDEDOR
    std::string operationType;  // CDTIPOOPERWEB
    std::string priceTable;     // CDPRECOBASE
    std::string operatorCode;   // CDOPERADOR
    std::string paymentMode;    // CDMODPGTO
    std::string orderKind;      // IDTIPOPEDIDOWEB
    // Why the record cannot be worked with (its secret does not open), or "".
    std::string problem;
};

// All records, or the one numbered `only` (padded to four digits).
std::vector<WebServiceRecord> loadWebServices(sql::SqlConnection& db,
                                              const store::SecretBox& secrets,
                                              const std::optional<std::string>& only);

// "7" → "0007", as the screen stores record numbers.
std::string padNumber(const std::string& number);

}  // namespace pedweb::sync
