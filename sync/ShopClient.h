#pragma once
// Requests to a shop's REST API (version 3 of its /wp-json/wc/ routes):
// authentication as the API documents it for the transport, a total time
// limit and a size limit on every answer, and retries with back-off on 429
// and 5xx.
#include <chrono>
#include <ctime>
#include <optional>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "OAuthSignature.h"
#include "RequestDeadline.h"
#include "ShopUrl.h"
#include "StopRequest.h"

namespace httplib {
class Client;
}

namespace pedweb::sync {

using Json = nlohmann::json;

// A failed request, with the user's text. `status` is the HTTP status (0 when
// no reply came), `code` the shop's error code when its body had one.
class ShopError : public std::runtime_error {
  public:
    ShopError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), status_(status), code_(std::move(code)) {}
    int status() const { return status_; }
    const std::string& code() const { return code_; }
    bool unauthorized() const { return status_ == 401; }
    // Failures that no other request of the run would escape: refused
    // credentials, a certificate not trusted, an address refused.
    bool fatal() const { return unauthorized() || code_ == kTransportRefused || code_ == kStopped; }
    static constexpr const char* kTransportRefused = "pedweb_transport_refused";
    // The run was told to stop (a signal): nothing more is asked of the shop.
    static constexpr const char* kStopped = "pedweb_stopped";

  private:
    int status_;
    std::string code_;
};

struct TransportOptions {
    std::string caFile;  // extra trust for private shops and tests
    // The whole of each request: connecting, TLS, headers and body.
    int timeoutSeconds = 30;
    // The largest answer read, body after any decompression; a larger one
    // is refused as the shop's fault.
    std::size_t maxAnswerBytes = std::size_t{8} << 20;
    // A stop asked for from outside the run; none in tests that do not ask.
    StopRequest* stop = nullptr;
    bool allowHttp = false;  // plain http beyond loopback
    int maxAttempts = 5;
    std::chrono::milliseconds firstBackoff{1000};
    std::chrono::milliseconds maxBackoff{60000};
    // Waits between attempts; tests replace it to count or shorten waits.
    std::function<void(std::chrono::milliseconds)> sleep;
};

struct Credentials {
    std::string consumerKey;
    std::string consumerSecret;
};

struct ShopReply {
    int status = 0;
    Json body;
    // Elements of a listed answer left out (null in `body`) for text that is
    // not valid UTF-8, each to be logged against its object.
    struct Dropped {
        std::string id;
        std::string why;
    };
    std::vector<Dropped> dropped;
    long long total = -1;       // X-WP-Total, -1 when absent
    long long totalPages = -1;  // X-WP-TotalPages, -1 when absent
    std::string date;           // the Date header: the shop's clock
};

// The wait a Retry-After header asks for: seconds, or an HTTP date.
std::optional<std::chrono::milliseconds> retryAfterWait(const std::string& text, std::time_t now);

class ShopClient {
  public:
    ShopClient(const ShopUrl& url, Credentials credentials, TransportOptions options);
    ~ShopClient();
    ShopClient(const ShopClient&) = delete;
    ShopClient& operator=(const ShopClient&) = delete;

    // `route` is relative to /wp-json/wc/v3/ ("products", "products/batch").
    ShopReply get(const std::string& route, const QueryParams& params = {});
    // The body is built again for each attempt: after a failure the caller may
    // learn what the shop kept before the request is repeated.
    ShopReply post(const std::string& route, const std::function<Json(int attempt)>& body);

    int requestCount() const { return requests_; }

  private:
    ShopReply send(const std::string& method, const std::string& route, const QueryParams& params,
                   const std::function<Json(int)>* body);
    std::string pathWithQuery(const std::string& method, const std::string& path,
                              const QueryParams& params) const;

    ShopUrl url_;
    Credentials credentials_;
    TransportOptions options_;
    std::unique_ptr<RequestDeadline> deadline_;
    std::unique_ptr<httplib::Client> http_;
    int requests_ = 0;
};

}  // namespace pedweb::sync
