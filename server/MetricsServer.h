#pragma once
// GET /metrics on an address of its own, apart from the one hosts call, so
// that scraping can be opened to a monitoring network and nothing else.
#include <memory>
#include <string>

#include "Metrics.h"

namespace pedweb::server {

class MetricsServer {
  public:
    // Binds at once; port 0 takes an ephemeral port. Throws when it cannot.
    MetricsServer(const Metrics& metrics, const std::string& host, int port);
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
