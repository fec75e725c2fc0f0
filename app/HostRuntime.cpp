/*
 * Assembles the running host from the settings. The constructor first settles which application
 * server to use, a configured one or an embedded one it starts itself, and collects address, port,
 * token and TLS choice from it. It then creates the application over the front end, gives it a
 * transport factory built from those values, and attaches a host database if a URL is known.
 * Destruction runs in the opposite direction.
 */
#include "HostRuntime.h"

#include <filesystem>
#include <stdexcept>

#include "HttpTransport.h"
#include "SqlHostDatabase.h"
#include "server/Authentication.h"
#include "server/EmbeddedServer.h"

namespace pedweb::hostapp {

namespace fs = std::filesystem;

HostRuntime::HostRuntime(const Settings& settings, host::FrontEnd& frontEnd) {
    std::string appHost, token;
    int appPort = 0;
    AppServerLink link;
    if (settings.appServerTimeout) link.timeout = std::chrono::seconds(*settings.appServerTimeout);
    // The front end is captured by reference and the transports keep this function, so it must
    // outlive the runtime.
    link.runWaiting = [&frontEnd](const std::function<void()>& call) {
        frontEnd.runCallWaiting(call);
    };
    if (settings.appServerHost) {
        appHost = *settings.appServerHost;
        appPort = settings.appServerPort;
        link.tls = settings.appServerTls;
        if (settings.appServerCaFile) {
            link.caFile = *settings.appServerCaFile;
            // Checked at start so that a wrong path is reported here, before the first call to the
            // server.
            if (!fs::is_regular_file(link.caFile))
                throw std::runtime_error("Certificados de autoridade do servidor de aplicação: '" +
                                         link.caFile + "' não existe ou não é um arquivo.");
        }
        if (settings.appServerTokenFile) {
            try {
                token = server::readTokenFile(*settings.appServerTokenFile);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("Token do servidor de aplicação: ") +
                                         e.what() + ".");
            }
        }
    } else {
        // The embedded default: the per-user database, created and seeded on
        // first start, served on loopback by an in-process server.
        fs::create_directories(settings.dataDir);
        // Replaces the permissions on every start, including for a directory that already existed,
        // leaving access to the owner alone; the database and key file live inside.
        fs::permissions(settings.dataDir, fs::perms::owner_all, fs::perm_options::replace);
        server::EmbeddedServerOptions options;
        options.database = fs::path(settings.dataDir) / "pedweb.db";
        options.keyFile = fs::path(settings.dataDir) / "secret.key";
        options.seedDemoData = true;
        embedded_ = std::make_unique<server::EmbeddedServer>(std::move(options));
        // Address, port and token are known only once the server object exists, so they are read
        // back from it.
        appHost = embedded_->host();
        appPort = embedded_->port();
        token = embedded_->token();
        hostDb_ = embedded_->databaseUrl();
    }
    // An explicit setting wins over the embedded server's database. With a configured server and
    // no such setting the URL stays empty, and no host database is attached below.
    if (settings.hostDb) hostDb_ = *settings.hostDb;

    app_ = std::make_unique<host::Application>(frontEnd);
    app_->appServerHost = appHost;
    app_->appServerPort = appPort;
    link.token = std::move(token);
    // Must be copied before link is moved into the factory; appServerText needs it later.
    tls_ = link.tls;
    app_->transportFactory = httpTransportFactory(std::move(link));
    if (!hostDb_.empty()) {
        hostDatabase_ = std::make_unique<SqlHostDatabase>(hostDb_);
        // The application gets a plain pointer while this object keeps ownership, hence the order
        // in the destructor.
        app_->hostDatabase = hostDatabase_.get();
    }
}

HostRuntime::~HostRuntime() {
    app_.reset();  // screens go before the server and database they use
    hostDatabase_.reset();
    embedded_.reset();
}

// The https prefix appears only with TLS, and the suffix only when the embedded server is in use.
std::string HostRuntime::appServerText() const {
    return (tls_ ? "https://" : "") + app_->appServerHost + ":" + std::to_string(app_->appServerPort) +
           (embedded_ ? " (embutido)" : "");
}

}  // namespace pedweb::hostapp
