#include "VerifyingClient.h"

#include <httplib.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <fcntl.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace pedweb::http {
namespace {

// Why the chain was refused, in the user's words for the usual cases.
std::string chainRefusal(long result) {
    switch (result) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            return "emitido por uma autoridade que não está entre as aceitas";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return "autoassinado, de uma autoridade que não está entre as aceitas";
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "vencido";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "ainda não está em vigor";
        default:
            return X509_verify_cert_error_string(result);
    }
}

}  // namespace

std::unique_ptr<httplib::Client> openVerifyingClient(const WebAddress& address,
                                                     const std::string& caFile) {
    auto client = std::make_unique<httplib::Client>(address.origin());
    if (!address.secure()) return client;
    client->enable_server_certificate_verification(true);
    // The system's authorities and the private ones in one store: naming a
    // file to the client alone would replace the system's.
    X509_STORE* store = X509_STORE_new();
    if (!store) throw std::runtime_error("falha de criptografia: criar o repositório de certificados");
    X509_STORE_set_default_paths(store);
    if (!caFile.empty() &&
        (!std::filesystem::is_regular_file(caFile) ||
         X509_STORE_load_locations(store, caFile.c_str(), nullptr) != 1)) {
        X509_STORE_free(store);
        throw std::runtime_error("não foi possível ler os certificados de autoridade de " + caFile);
    }
    client->set_ca_cert_store(store);  // the client owns it now
    return client;
}

namespace {

// A TCP connection to host:port within `timeout`, or -1.
int connectWithin(const std::string& host, int port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::poll(&p, 1, static_cast<int>(timeout.count())) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        if (!connected) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const timeval limit{static_cast<time_t>(timeout.count() / 1000),
                        static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return fd;
}

}  // namespace

bool speaksTls(const std::string& host, int port, std::chrono::milliseconds timeout) {
    const int fd = connectWithin(host, port, timeout);
    if (fd < 0) return false;
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                                    SSL_CTX_free);
    bool handshake = false;
    if (context) {
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
        const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), SSL_free);
        if (ssl && SSL_set_fd(ssl.get(), fd) == 1) {
            SSL_set_tlsext_host_name(ssl.get(), host.c_str());
            handshake = SSL_connect(ssl.get()) == 1;
            if (handshake) SSL_shutdown(ssl.get());
        }
    }
    ::close(fd);
    return handshake;
}

std::optional<std::string> tlsFailureText(httplib::Error error, const httplib::Client& client,
                                          const WebAddress& address) {
    switch (error) {
        case httplib::Error::SSLServerVerification: {
            const long result = client.get_openssl_verify_result();
            // The chain was sound: the certificate names someone else.
            if (result == X509_V_OK)
                return "o certificado apresentado por " + address.hostPort() +
                       " não é para o nome " + address.host;
            return "o certificado de " + address.hostPort() +
                   " não é de uma autoridade confiável: " + chainRefusal(result);
        }
        case httplib::Error::SSLConnection:
            return "falha na conexão segura (TLS) com " + address.hostPort() +
                   "; o servidor atende em https?";
        case httplib::Error::SSLLoadingCerts:
            return "não foi possível carregar os certificados de autoridade";
        default:
            return std::nullopt;
    }
}

}  // namespace pedweb::http
