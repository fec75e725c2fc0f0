/*
 * Turns rows already read from the database into JSON for the shop, without touching the database
 * or the network. Product data is split into main fields, images and stock because pushProducts
 * hashes each part separately to decide what to send. The same row must therefore give the same
 * JSON, or products would be sent again needlessly.
 */
#include "Payloads.h"

#include <cmath>
#include <cstdio>

namespace pedweb::sync {

std::string priceText(double value) {
    char buffer[64];
    // Rounding first sends exact halves away from zero: 0.125 becomes 13 cents, "0.13".
    std::snprintf(buffer, sizeof buffer, "%.2f", std::round(value * 100.0) / 100.0);
    return buffer;
}

std::string digitsOf(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

Json productPayload(const ProductRow& row) {
    Json p = {{"sku", row.sku},
              {"name", row.name},
              {"type", "simple"},
              {"status", "publish"},
              {"regular_price", row.price ? priceText(*row.price) : ""},
              {"description", row.description},
              {"short_description", row.summary}};
    // A promotion that has ended is cleared on the site.
    const bool promotion = row.promoPrice && *row.promoPrice > 0 &&
                           (!row.promoTo || *row.promoTo >= data::DateTime::now());
    // Empty text, not a missing key, clears an old promotion. Once promoTo passes, the payload and
    // its hash change, so the product is sent again.
    p["sale_price"] = promotion ? priceText(*row.promoPrice) : "";
    p["date_on_sale_from"] = promotion && row.promoFrom ? Json(row.promoFrom->toIso()) : Json("");
    p["date_on_sale_to"] = promotion && row.promoTo ? Json(row.promoTo->toIso()) : Json("");
    return p;
}

Json productImages(const ProductRow& row) {
    Json images = Json::array();
    // Order counts: a new main photo changes the hash.
    for (const auto& link : row.photos) images.push_back({{"src", link}});
    return images;
}

// Floor turns 2.7 into 2; an empty object means no stock is kept.
Json productStock(const ProductRow& row) {
    if (!row.stock) return Json::object();
    // The shop counts whole units: a fraction in stock is not one to sell.
    return {{"manage_stock", true}, {"stock_quantity", static_cast<long long>(std::floor(*row.stock))}};
}

Json customerPayload(const ClientRow& row) {
    const bool company = row.personType == "J";
    std::string first, last;
    if (company) {
        first = row.tradeName.empty() ? row.legalName : row.tradeName;
    } else {
        const auto space = row.legalName.find(' ');
        // "Ana da Silva" gives "Ana" and "da Silva"; without a space, substr takes the whole name
        // and last stays empty.
        first = row.legalName.substr(0, space);
        if (space != std::string::npos) last = row.legalName.substr(space + 1);
    }
    const std::string document = digitsOf(row.document);
    Json billing = {{"first_name", first},
                    {"last_name", last},
                    {"company", company ? row.legalName : ""},
                    {"address_1", row.address},
                    {"email", row.email},
                    {"country", "BR"}};
    Json meta = Json::array();
    // Any type other than "J" is sent as a person, "1".
    meta.push_back({{"key", "billing_persontype"}, {"value", company ? "2" : "1"}});
    meta.push_back({{"key", company ? "billing_cnpj" : "billing_cpf"}, {"value", document}});
    return {{"email", row.email},
            {"first_name", first},
            {"last_name", last},
            {"billing", billing},
            {"meta_data", meta}};
}

}  // namespace pedweb::sync
