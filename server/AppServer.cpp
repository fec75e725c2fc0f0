#include "AppServer.h"

#include "MetricsServer.h"
#include "store/Schema.h"
#include "store/StoreSetup.h"

namespace pedweb::server {

AppServer::AppServer(AppServerConfig config, store::SecretBox secrets)
    : config_(std::move(config)), secrets_(std::move(secrets)), log_(config_.log) {
    pool_ = std::make_unique<store::ConnectionPool>(config_.databaseUrl, config_.connections,
                                                    config_.sqlite);
    {
        auto lease = pool_->acquire();
        store::prepareStore(*lease, secrets_, config_.seedDemoData);
        store::requireWritableStore(*lease);
    }
    metrics_.poolUse = [pool = pool_.get()] {
        const auto use = pool->use();
        return Metrics::PoolUse{use.inUse, use.open, use.size};
    };
    metrics_.connectorRuns = [pool = pool_.get()] {
        auto lease = pool->acquire();
        return readConnectorRuns(*lease);
    };
    dispatcher_ = std::make_unique<Dispatcher>(*pool_, secrets_, log_, &metrics_);
    config_.http.metrics = &metrics_;
    http_ = std::make_unique<HttpServer>(*dispatcher_, *pool_, log_, config_.http);
    port_ = http_->bind();
    if (config_.metricsPort >= 0) {
        metricsServer_ =
            std::make_unique<MetricsServer>(metrics_, config_.metricsHost, config_.metricsPort,
                                            config_.metricsTokens);
        metricsPort_ = metricsServer_->port();
    }
}

AppServer::~AppServer() {
    stop();
}

void AppServer::run() {
    http_->run();
}

void AppServer::stop() {
    if (http_) http_->stop();
    if (metricsServer_) metricsServer_->stop();
}

}  // namespace pedweb::server
