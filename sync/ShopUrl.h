#pragma once
// The address of a shop as its web-service record gives it.
#include <string>

#include "adapters/http/WebAddress.h"

namespace pedweb::sync {

using ShopUrl = http::WebAddress;

// Parses "https://loja.exemplo.com.br[:porta][/caminho]"; a missing scheme
// means https. Throws std::invalid_argument with the user's text.
ShopUrl parseShopUrl(const std::string& text);

}  // namespace pedweb::sync
