#pragma once
// How the store's products and clients look on the shop (its product and
// customer objects), built from the rows the connector reads.
#include <optional>
#include <string>
#include <vector>

#include "ShopClient.h"
#include "data/Value.h"

namespace pedweb::sync {

struct ProductRow {
    std::string code;  // CDPRODUTO
    std::string sku;   // CDARVPROD, the product-tree code
    std::string name;
    std::string externalId;  // CDPRODEXTERNO
    std::string description;
    std::string summary;
    std::string updated;  // IDATUALIZADO
    std::optional<data::DateTime> changedAt, syncedAt;
    std::optional<double> price;
    std::optional<double> promoPrice;
    std::optional<data::DateTime> promoFrom, promoTo;
    std::vector<std::string> photos;  // main photo first
    // Stock of the web service's branch (ESTOQUEPROD); none: the shop does
    // not manage the product's stock.
    std::optional<double> stock;
};

// The product without its images; `images` separately, sent only when they
// change so that the shop does not fetch them again for a new price.
Json productPayload(const ProductRow& row);
Json productImages(const ProductRow& row);
// The stock part, sent only when it changes: `manage_stock` and the whole
// units of `stock_quantity`; empty for a product without stock.
Json productStock(const ProductRow& row);

struct ClientRow {
    std::string code;  // CDCLIENTE
    std::string personType;  // "F" person, "J" company
    std::string document;    // CPF or CNPJ, digits
    std::string legalName, tradeName;
    std::string externalId;  // CDCLIEEXTERNO
    std::string email;
    std::string address;
    std::string sealedPassword;  // CDSENHACIFRADA, sealed
    std::string updated;
    std::optional<data::DateTime> changedAt, syncedAt;
};

Json customerPayload(const ClientRow& row);

// "12.50": the shop takes prices as decimal text.
std::string priceText(double value);
// Digits of a text (a CPF or CNPJ as typed anywhere).
std::string digitsOf(const std::string& text);

}  // namespace pedweb::sync
