#pragma once
// An address a client connects to, as a person writes it:
// "https://host[:port][/path]", "http://…", or "host[:port]" in the scheme
// the caller takes for granted.
#include <string>

namespace pedweb::http {

struct WebAddress {
    std::string scheme;  // "https" or "http"
    std::string host;    // lower case; an IPv6 address without brackets
    int port = 0;
    std::string basePath;  // without the trailing slash; "" for none

    bool secure() const { return scheme == "https"; }
    // "host:port" ("[::1]:port" for IPv6), for messages.
    std::string hostPort() const;
    // "scheme://host:port", what the HTTP client connects to.
    std::string origin() const;
    // 127.0.0.0/8, ::1 or "localhost".
    bool loopback() const;
};

// Parses `text`. Without a scheme `defaultScheme` holds; without a port the
// scheme's own (443, 80). Throws std::invalid_argument with a text for the
// user that begins with `what` ("URL do domínio", "Servidor de aplicação").
WebAddress parseWebAddress(const std::string& text, const std::string& what,
                           const std::string& defaultScheme = "https");

}  // namespace pedweb::http
