#pragma once
// TServerConnection: the screen's socket connection to the application
// server's remote object.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RemoteCall.h"

namespace pedweb::host {

class HostServices;

class TServerConnection {
public:
    explicit TServerConnection(std::string name = "netWebService") : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::string ServerGUID;
    std::string ServerName;
    bool ThrowException = false;
    std::string Host;
    int Port = 0;
    // Runs just before connecting; the screens set Host and Port in it.
    std::function<void(TServerConnection&)> BeforeConnect;

    bool connected() const { return transport_ != nullptr; }
    // Open: BeforeConnect, then connect through the services in effect
    // (those of the screen whose handler opens it); close.
    void setConnected(bool on);
    void open() { setConnected(true); }
    // Opens through the given services.
    void open(HostServices& services);
    void close() { setConnected(false); }
    // The services it was opened through; null while closed.
    HostServices* services() const { return services_; }

    // Invokes a method of the remote object by name. Every call is noted in
    // the host's log with whether it (and later its check) succeeded.
    ServerReply call(const std::string& method, const std::vector<RemoteArg>& args);

    // The last read that loaded each data set on this connection, by the
    // data set's name: a change left unanswered is followed by it, so that
    // the screen shows what the server holds.
    struct LoadedBy {
        std::string method;
        std::vector<RemoteArg> args;
    };
    void noteLoad(const std::string& dataSet, LoadedBy read) { loads_[dataSet] = std::move(read); }
    const LoadedBy* lastLoad(const std::string& dataSet) const;

private:
    std::string name_;
    std::map<std::string, LoadedBy> loads_;
    std::unique_ptr<RemoteTransport> transport_;
    HostServices* services_ = nullptr;
};

}  // namespace pedweb::host
