#pragma once
// The application server assembled: store connections, migrations, the
// dispatcher and the HTTP listener. Used by pedweb-server and, in process,
// by the desktop host.
#include <memory>
#include <ostream>
#include <string>

#include "HttpServer.h"
#include "Metrics.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::server {

struct AppServerConfig {
    std::string databaseUrl;  // "sqlite:PATH" or "postgresql://..."
    HttpOptions http;
    std::size_t connections = 8;
    sql::SqliteSettings sqlite;  // page cache and file mapping of each store connection
    bool seedDemoData = false;  // seed when the store is new (or still empty)
    std::ostream* log = nullptr;
    // GET /metrics on an address of its own; off while the port is -1.
    std::string metricsHost = "127.0.0.1";
    int metricsPort = -1;
    // Tokens a scrape of /metrics must bring; null: none asked.
    std::shared_ptr<const TokenSet> metricsTokens;
};

class MetricsServer;

class AppServer {
  public:
    // Prepares the store (migrations, demo data) and binds the listener.
    AppServer(AppServerConfig config, store::SecretBox secrets);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    int port() const { return port_; }
    int metricsPort() const { return metricsPort_; }  // -1 when off
    const std::string& host() const { return config_.http.host; }
    Dispatcher& dispatcher() { return *dispatcher_; }
    const Metrics& metrics() const { return metrics_; }

    void run();  // serves until stop()
    void stop();
    bool running() const { return http_->running(); }

  private:
    AppServerConfig config_;
    store::SecretBox secrets_;
    RequestLog log_;
    Metrics metrics_;
    std::unique_ptr<store::ConnectionPool> pool_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<MetricsServer> metricsServer_;
    int port_ = 0;
    int metricsPort_ = -1;
};

}  // namespace pedweb::server
