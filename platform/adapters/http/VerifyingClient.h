#pragma once
// The one place an HTTP client to another machine is made: for https://
// the peer's certificate is always verified, its chain against the system's
// store plus an optional file of private authorities, and its name against
// the address's host. Used by the host's connection to the application
// server and by the shop connector.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "WebAddress.h"

namespace httplib {
class Client;
enum class Error;
}  // namespace httplib

namespace pedweb::http {

// `caFile`: PEM certificates trusted besides the system's ("" for none).
// Throws std::runtime_error with the user's text when `caFile` cannot be
// read as certificates.
std::unique_ptr<httplib::Client> openVerifyingClient(const WebAddress& address,
                                                     const std::string& caFile);

// Whether HOST:PORT answers a TLS handshake within `timeout`: told to a
// user whose plain HTTP call was dropped, so that a server speaking TLS is
// told apart from one that died. Only the handshake runs, nothing is sent
// over it, so the certificate is not checked here.
bool speaksTls(const std::string& host, int port, std::chrono::milliseconds timeout);

// What a failed request's TLS error means for the user, in Portuguese
// (untrusted authority, a certificate made for another name, a failed
// handshake); nullopt when the error is not one of TLS.
std::optional<std::string> tlsFailureText(httplib::Error error, const httplib::Client& client,
                                          const WebAddress& address);

}  // namespace pedweb::http
