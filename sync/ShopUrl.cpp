/*
 * Hands the shop's address to the HTTP adapter's parser, with https as default.
 */
#include "ShopUrl.h"

namespace pedweb::sync {

ShopUrl parseShopUrl(const std::string& text) {
    return http::parseWebAddress(text, "URL do domínio", "https");
}

}  // namespace pedweb::sync
