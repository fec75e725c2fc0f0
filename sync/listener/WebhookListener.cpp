#include "WebhookListener.h"

#include "server/Authentication.h"

namespace pedweb::sync {
namespace {

// A delivery is one order or one product's id: far below what the server
// takes for a packet.
constexpr std::size_t kMaxDeliveryBytes = std::size_t{4} << 20;

}  // namespace

bool listensOnLoopback(const ListenOptions& options) {
    return server::isLoopbackAddress(options.host);
}

WebhookListener::WebhookListener(const std::string& dbUrl, const store::SecretBox& secrets,
                                 const ListenOptions& options, std::ostream* requestLog)
    : pool_(dbUrl, options.threads),
      log_(requestLog),
      dispatcher_(pool_, secrets, log_),
      receiver_(pool_, secrets, TimeZone::load(options.timeZone)) {
    server::HttpOptions http;
    http.host = options.host;
    http.port = options.port;
    http.threads = options.threads;
    http.maxBodyBytes = kMaxDeliveryBytes;
    http.tlsCertFile = options.tlsCertFile;
    http.tlsKeyFile = options.tlsKeyFile;
    http.serveRpc = false;
    http.routes.push_back({std::string(WebhookReceiver::kPathPrefix), [this](const server::RouteRequest& request) {
                               const WebhookAnswer a = receiver_.receive(request.path, request.header, request.body);
                               return server::RouteAnswer{a.status, a.body, a.note};
                           }});
    http_ = std::make_unique<server::HttpServer>(dispatcher_, pool_, log_, std::move(http));
    port_ = http_->bind();
    thread_ = std::thread([this] { http_->run(); });
}

WebhookListener::~WebhookListener() {
    http_->stop();
    thread_.join();
}

}  // namespace pedweb::sync
