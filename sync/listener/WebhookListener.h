#pragma once
// The address a listening connector takes its shop's webhooks on, served by
// the application server's own HTTP layer (TLS, bounds on every part of a
// request, deadlines and connection caps as on pedweb-server): POST
// /webhooks/NRSEQ and GET /health, and no /rpc. It serves on a thread of
// its own from construction until it is destroyed.
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "store/ConnectionPool.h"
#include "server/Dispatcher.h"
#include "server/HttpServer.h"
#include "server/RequestLog.h"
#include "sync/WebhookReceiver.h"

namespace pedweb::sync {

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: an ephemeral port
    std::string tlsCertFile, tlsKeyFile;
    std::string timeZone;  // the ERP's, as --time-zone
    std::size_t threads = 4;
};

// Whether only this machine can reach the address (127.0.0.0/8, ::1,
// "localhost"), by the same rule the server applies to its own addresses.
bool listensOnLoopback(const ListenOptions& options);

class WebhookListener {
  public:
    // Binds at once; throws store::StartRefused (or std::exception) with
    // the user's text when it cannot.
    WebhookListener(const std::string& dbUrl, const store::SecretBox& secrets, const ListenOptions& options,
                    std::ostream* requestLog);
    ~WebhookListener();
    WebhookListener(const WebhookListener&) = delete;
    WebhookListener& operator=(const WebhookListener&) = delete;

    int port() const { return port_; }

  private:
    store::ConnectionPool pool_;
    server::RequestLog log_;
    // The HTTP layer is built on the RPC's dispatcher; /rpc is not served
    // here, so it is never called.
    server::Dispatcher dispatcher_;
    WebhookReceiver receiver_;
    std::unique_ptr<server::HttpServer> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace pedweb::sync
