#include "WebAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace pedweb::http {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string WebAddress::hostPort() const {
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shownHost + ":" + std::to_string(port);
}

std::string WebAddress::origin() const { return scheme + "://" + hostPort(); }

bool WebAddress::loopback() const {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

WebAddress parseWebAddress(const std::string& raw, const std::string& what,
                           const std::string& defaultScheme) {
    auto refuse = [&](const std::string& why) -> std::invalid_argument {
        return std::invalid_argument(what + ": endereço inválido '" + raw + "' (" + why + ")");
    };
    std::string text = raw;
    text.erase(text.begin(), std::find_if(text.begin(), text.end(),
                                          [](unsigned char c) { return !std::isspace(c); }));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.empty()) throw std::invalid_argument(what + ": endereço não informado");
    WebAddress address;
    auto rest = std::string_view(text);
    if (const auto sep = rest.find("://"); sep != std::string_view::npos) {
        address.scheme = lower(rest.substr(0, sep));
        rest.remove_prefix(sep + 3);
    } else {
        address.scheme = defaultScheme;
    }
    if (address.scheme != "https" && address.scheme != "http")
        throw refuse("esquema não aceito: " + address.scheme + "; use https:// ou http://");
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string path = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
    if (const auto q = path.find_first_of("?#"); q != std::string::npos) path.erase(q);
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (authority.find('@') != std::string_view::npos)
        throw refuse("o endereço não pode conter usuário ou senha");
    std::string_view portText;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) throw refuse("falta o ']' do endereço IPv6");
        address.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') throw refuse("porta inválida");
            portText = authority.substr(close + 2);
            hasPort = true;
        }
    } else {
        const auto colon = authority.rfind(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
    }
    if (address.host.empty()) throw refuse("falta o servidor");
    address.host = lower(address.host);
    address.port = address.secure() ? 443 : 80;
    if (hasPort) {
        int port = 0;
        for (const char c : portText) {
            if (c < '0' || c > '9' || port > 65535) throw refuse("porta inválida");
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) throw refuse("porta inválida");
        address.port = port;
    }
    address.basePath = path;
    return address;
}

}  // namespace pedweb::http
