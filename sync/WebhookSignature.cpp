#include "WebhookSignature.h"

#include <openssl/crypto.h>

#include "Digest.h"

namespace pedweb::sync {

std::string webhookSignature(std::string_view body, std::string_view secret) {
    return base64(hmacSha256(secret, body));
}

bool signatureMatches(std::string_view given, std::string_view body, std::string_view secret) {
    if (secret.empty()) return false;
    const std::string expected = webhookSignature(body, secret);
    // The length of a right signature is no secret (it is always 44).
    return given.size() == expected.size() &&
           CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace pedweb::sync
