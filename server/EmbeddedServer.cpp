/*
 * Builds an application server configuration from the options, runs the server on a thread of its
 * own, and stops and joins that thread on destruction. The constructor polls until the server
 * reports running, so the port and token can be used once it returns.
 */
#include "EmbeddedServer.h"

#include "AppServer.h"
#include "store/StoreSetup.h"

#include <chrono>
#include <stdexcept>

namespace pedweb::server {

EmbeddedServer::EmbeddedServer(EmbeddedServerOptions options)
    : database_(options.database), host_(options.host), token_(randomToken()) {
    // A bare file name has no parent path, so there is no directory to create.
    if (database_.has_parent_path()) std::filesystem::create_directories(database_.parent_path());
    store::SecretBox secrets = options.key ? store::SecretBox(*options.key)
                                           : store::keyForInit(databaseUrl(), options.keyFile);
    AppServerConfig config;
    config.databaseUrl = databaseUrl();
    config.http.host = options.host;
    config.http.port = options.port;
    config.http.threads = options.threads;
    config.http.maxBodyBytes = options.maxBodyBytes;
    // This run's own token: only who was handed it may call.
    config.http.tokens =
        std::make_shared<AcceptedTokens>(TokenSet(std::vector<std::string>{token_}));
    config.http.keepAliveTimeoutSeconds = 2;
    config.connections = options.threads;
    config.seedDemoData = options.seedDemoData;
    config.log = options.log;
    server_ = std::make_unique<AppServer>(std::move(config), std::move(secrets));
    // With port 0 in the options, the real number is known only from the server.
    port_ = server_->port();
    thread_ = std::thread([this] { server_->run(); });
    // Serving for sure before returning, so that stopping can never miss it.
    for (int waited = 0; !server_->running(); ++waited) {
        // 10000 sleeps of at least 1 ms: gives up after ten seconds or more. A constructor that
        // throws never gets its destructor run, and destroying a joinable std::thread terminates
        // the process, hence the join here.
        if (waited == 10000) {
            server_->stop();
            thread_.join();
            throw std::runtime_error("o servidor de aplicação embutido não iniciou");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

EmbeddedServer::~EmbeddedServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string EmbeddedServer::databaseUrl() const {
    return "sqlite:" + database_.string();
}

}  // namespace pedweb::server
