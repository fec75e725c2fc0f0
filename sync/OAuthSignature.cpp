#include "OAuthSignature.h"

#include <algorithm>

#include "Digest.h"

namespace pedweb::sync {

std::string oauthBaseString(const std::string& method, const std::string& baseUrl,
                            const QueryParams& params) {
    QueryParams encoded;
    encoded.reserve(params.size());
    for (const auto& [key, value] : params) {
        if (key == "oauth_signature") continue;
        encoded.emplace_back(percentEncode(key), percentEncode(value));
    }
    std::sort(encoded.begin(), encoded.end());
    std::string joined;
    for (const auto& [key, value] : encoded) {
        if (!joined.empty()) joined += '&';
        joined += key + "=" + value;
    }
    return method + "&" + percentEncode(baseUrl) + "&" + percentEncode(joined);
}

std::string oauthSignature(const std::string& baseString, const std::string& consumerSecret) {
    // No token secret in the one-legged form: the key ends with the '&'.
    return base64(hmacSha256(consumerSecret + "&", baseString));
}

QueryParams oauthSign(const std::string& method, const std::string& baseUrl, QueryParams params,
                      const std::string& consumerKey, const std::string& consumerSecret,
                      const std::string& timestamp, const std::string& nonce) {
    params.emplace_back("oauth_consumer_key", consumerKey);
    params.emplace_back("oauth_nonce", nonce);
    params.emplace_back("oauth_signature_method", "HMAC-SHA256");
    params.emplace_back("oauth_timestamp", timestamp);
    const std::string signature =
        oauthSignature(oauthBaseString(method, baseUrl, params), consumerSecret);
    params.emplace_back("oauth_signature", signature);
    return params;
}

}  // namespace pedweb::sync
