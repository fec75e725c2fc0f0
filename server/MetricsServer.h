#pragma once
// GET /metrics on an address of its own, apart from the one hosts call, so
// that scraping can be opened to a monitoring network and nothing else.
// Served by the same HTTP layer as the calls (HttpServer's metrics face),
// on a loop and threads of its own.
#include <memory>
#include <string>

#include "Authentication.h"
#include "Metrics.h"

namespace pedweb::server {

class MetricsServer {
  public:
    // Binds at once; port 0 takes an ephemeral port. Throws when it cannot.
    // With `tokens`, a scrape must bring one of them ("Authorization:
    // Bearer"); a scrape without is answered 401 and counted.
    MetricsServer(Metrics& metrics, const std::string& host, int port,
                  std::shared_ptr<const TokenSet> tokens = nullptr);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    int port() const { return port_; }
    void stop();  // waits for the serving thread

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace pedweb::server
