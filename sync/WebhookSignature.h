#pragma once
// The signature a shop puts on each webhook delivery
// (X-WC-Webhook-Signature): base64 of the HMAC-SHA256 of the raw body under
// the webhook's secret.
#include <string>
#include <string_view>

namespace pedweb::sync {

std::string webhookSignature(std::string_view body, std::string_view secret);
// Compared in constant time, so that how long a refusal takes tells a
// forger nothing about the signature it should have sent.
bool signatureMatches(std::string_view given, std::string_view body, std::string_view secret);

}  // namespace pedweb::sync
