#include "MetricsServer.h"

#include <thread>

#include "HttpServer.h"

namespace pedweb::server {
namespace {

// Scrapes are short and few: one at a time, short deadlines, no body.
HttpOptions scrapeOptions(const std::string& host, int port) {
    HttpOptions o;
    o.host = host;
    o.port = port;
    o.threads = 1;
    o.maxConnections = 16;
    o.maxBodyBytes = 0;
    o.maxRequestsPerConnection = 100;
    o.keepAliveTimeoutSeconds = 5;
    o.headerTimeoutSeconds = 5;
    o.bodyTimeoutSeconds = 5;
    o.writeTimeoutSeconds = 5;
    o.shutdownGraceSeconds = 1;
    return o;
}

}  // namespace

struct MetricsServer::Impl {
    Impl(Metrics& metrics, const std::string& host, int port,
         std::shared_ptr<const TokenSet> tokens)
        : server(metrics, std::move(tokens), scrapeOptions(host, port)) {}
    HttpServer server;
    std::thread thread;
};

MetricsServer::MetricsServer(Metrics& metrics, const std::string& host, int port,
                             std::shared_ptr<const TokenSet> tokens)
    : impl_(std::make_unique<Impl>(metrics, host, port, std::move(tokens))) {
    port_ = impl_->server.bind();
    impl_->thread = std::thread([this] { impl_->server.run(); });
}

MetricsServer::~MetricsServer() {
    stop();
}

void MetricsServer::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    impl_->thread.join();
}

}  // namespace pedweb::server
