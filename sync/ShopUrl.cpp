#include "ShopUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pedweb::sync {

std::string ShopUrl::origin() const {
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return scheme + "://" + shownHost + ":" + std::to_string(port);
}

bool ShopUrl::loopback() const {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

ShopUrl parseShopUrl(const std::string& raw) {
    std::string text = raw;
    text.erase(text.begin(), std::find_if(text.begin(), text.end(),
                                          [](unsigned char c) { return !std::isspace(c); }));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.empty()) throw std::invalid_argument("URL do domínio não informada");
    ShopUrl url;
    auto rest = std::string_view(text);
    if (const auto sep = rest.find("://"); sep != std::string_view::npos) {
        url.scheme = std::string(rest.substr(0, sep));
        std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        rest.remove_prefix(sep + 3);
    } else {
        url.scheme = "https";
    }
    if (url.scheme != "https" && url.scheme != "http")
        throw std::invalid_argument("URL do domínio com esquema não aceito: " + url.scheme);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string path = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
    if (const auto q = path.find_first_of("?#"); q != std::string::npos) path.erase(q);
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (authority.find('@') != std::string_view::npos)
        throw std::invalid_argument("URL do domínio não pode conter usuário ou senha");
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) throw std::invalid_argument("URL do domínio inválida");
        url.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            portText = authority.substr(close + 2);
    } else {
        const auto colon = authority.rfind(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (url.host.empty()) throw std::invalid_argument("URL do domínio sem servidor: " + raw);
    std::transform(url.host.begin(), url.host.end(), url.host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    url.port = url.scheme == "https" ? 443 : 80;
    if (!portText.empty()) {
        int port = 0;
        for (const char c : portText) {
            if (c < '0' || c > '9' || port > 65535)
                throw std::invalid_argument("URL do domínio com porta inválida: " + raw);
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535)
            throw std::invalid_argument("URL do domínio com porta inválida: " + raw);
        url.port = port;
    }
    url.basePath = path;
    return url;
}

}  // namespace pedweb::sync
