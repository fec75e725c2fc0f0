#pragma once
// One-legged OAuth 1.0a, the shop API's way of authenticating over plain
// HTTP: the request's parameters are signed with HMAC-SHA256 under the
// consumer secret, and the signature travels in the query, never the secret.
#include <string>
#include <utility>
#include <vector>

namespace pedweb::sync {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// The text that is signed: method, base address and sorted parameters, each
// percent-encoded (RFC 5849, section 3.4.1).
std::string oauthBaseString(const std::string& method, const std::string& baseUrl,
                            const QueryParams& params);
std::string oauthSignature(const std::string& baseString, const std::string& consumerSecret);

// The query parameters with the oauth_* ones added and signed.
QueryParams oauthSign(const std::string& method, const std::string& baseUrl, QueryParams params,
                      const std::string& consumerKey, const std::string& consumerSecret,
                      const std::string& timestamp, const std::string& nonce);

}  // namespace pedweb::sync
