#include "VerifyingClient.h"

#include <httplib.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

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
