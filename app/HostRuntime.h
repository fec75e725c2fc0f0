#pragma once
// What pedweb-host runs on: the application server (its own, in-process,
// when none is configured) and the host application object over a front end.
#include <memory>

#include "Settings.h"
#include "host/Application.h"

namespace pedweb::server {
class EmbeddedServer;
}

namespace pedweb::hostapp {

class SqlHostDatabase;

class HostRuntime {
public:
    // Starts the embedded server when the settings name no application
    // server. Throws with a message for the user when it cannot start.
    HostRuntime(const Settings& settings, host::FrontEnd& frontEnd);
    ~HostRuntime();

    host::Application& application() { return *app_; }
    const std::string& hostDatabaseUrl() const { return hostDb_; }
    std::string appServerText() const;

private:
    std::unique_ptr<server::EmbeddedServer> embedded_;
    std::unique_ptr<SqlHostDatabase> hostDatabase_;
    std::unique_ptr<host::Application> app_;
    std::string hostDb_;
    bool tls_ = false;
};

}  // namespace pedweb::hostapp
