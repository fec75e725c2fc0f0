#pragma once
// The address of a shop as its web-service record gives it.
#include <string>

namespace pedweb::sync {

struct ShopUrl {
    std::string scheme;  // "https" or "http"
    std::string host;
    int port = 0;
    std::string basePath;  // path before /wp-json, without the trailing slash

    // "scheme://host:port", what the HTTP client connects to.
    std::string origin() const;
    bool loopback() const;
};

// Parses "https://loja.exemplo.com.br[:porta][/caminho]"; a missing scheme
// means https. Throws std::invalid_argument with the user's text.
ShopUrl parseShopUrl(const std::string& text);

}  // namespace pedweb::sync
