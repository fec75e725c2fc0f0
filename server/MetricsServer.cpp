#include "MetricsServer.h"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace pedweb::server {

struct MetricsServer::Impl {
    httplib::Server server;
    std::thread thread;
};

MetricsServer::MetricsServer(Metrics& metrics, const std::string& host, int port,
                             std::shared_ptr<const TokenSet> tokens)
    : impl_(std::make_unique<Impl>()) {
    auto& server = impl_->server;
    // Scrapes are short and few: two workers, short timeouts.
    server.new_task_queue = [] { return new httplib::ThreadPool(2); };
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_payload_max_length(0);
    server.Get("/metrics", [&metrics, tokens](const httplib::Request& req, httplib::Response& res) {
        if (tokens && (req.get_header_value_count("Authorization") != 1 ||
                       !tokens->acceptsHeader(req.get_header_value("Authorization")))) {
            ++metrics.unauthorized;
            res.status = 401;
            res.set_header("WWW-Authenticate", "Bearer");
            return;
        }
        res.set_content(metrics.render(), "text/plain; version=0.0.4; charset=utf-8");
    });
    port_ = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (port_ <= 0)
        throw std::runtime_error("não foi possível escutar as métricas em " + host + ":" +
                                 std::to_string(port));
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

MetricsServer::~MetricsServer() {
    stop();
}

void MetricsServer::stop() {
    if (!impl_->thread.joinable()) return;
    // Closes the listening socket: a loop not started yet never starts.
    impl_->server.stop();
    impl_->thread.join();
}

}  // namespace pedweb::server
