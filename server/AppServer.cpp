#include "AppServer.h"

#include "MetricsServer.h"
#include "Schema.h"
#include "Seed.h"
#include "StoreKey.h"
#include "StoreSetup.h"

namespace pedweb::server {

bool prepareStore(sql::SqlConnection& db, const SecretBox& secrets, bool seedDemoData) {
    migrate(db);
    adoptStoreKey(db, secrets);
    if (!seedDemoData) return false;
    if (!data::isNull(db.scalar("SELECT 1 FROM PEDIDOWEB UNION SELECT 1 FROM CLIENTE")))
        return false;
    seedDemo(db, secrets);
    return true;
}

AppServer::AppServer(AppServerConfig config, SecretBox secrets)
    : config_(std::move(config)), secrets_(std::move(secrets)), log_(config_.log) {
    pool_ = std::make_unique<ConnectionPool>(config_.databaseUrl, config_.connections,
                                             config_.sqlite);
    {
        auto lease = pool_->acquire();
        prepareStore(*lease, secrets_, config_.seedDemoData);
        requireWritableStore(*lease);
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
