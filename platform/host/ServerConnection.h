#pragma once
// TServerConnection: the screen's socket connection to the application
// server's remote object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RemoteCall.h"

namespace pedweb::host {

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
    void setConnected(bool on);  // open: BeforeConnect, then connect; close
    void open() { setConnected(true); }
    void close() { setConnected(false); }

    // Invokes a method of the remote object by name. Every call is noted in
    // the host's log with whether it (and later its check) succeeded.
    ServerReply call(const std::string& method, const std::vector<RemoteArg>& args);

private:
    std::string name_;
    std::unique_ptr<RemoteTransport> transport_;
};

}  // namespace pedweb::host
