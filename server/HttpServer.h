#pragma once
// The HTTP faces of the server: POST /rpc and GET /health for the hosts,
// with the routes a program built on it adds (the shop connector's
// webhooks), and GET /metrics on an address of its own for monitoring.
// Connections are served by an event loop that a few threads run; a
// request read whole is called on the thread that read it while one of a
// fixed number of call slots is free, and waits in line otherwise. Idle or
// trickling clients cost a connection and never a thread, and the loop has
// threads beyond the slots, so replies keep being sent while every slot is
// busy. Every phase of a request has a deadline and every part of it a
// bound, and a refused request closes its connection.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Authentication.h"
#include "Dispatcher.h"
#include "Metrics.h"
#include "store/ConnectionPool.h"

namespace pedweb::server {

// A request on a route of its own (HttpOptions::routes), read whole.
struct RouteRequest {
    std::string_view path;
    // A header's value by name ("" when absent).
    std::function<std::string_view(std::string_view name)> header;
    std::string_view body;  // raw, as it came
    std::string_view peer;
};
struct RouteAnswer {
    int status = 200;
    std::string body;  // JSON; "" sends none
    std::string note;  // what was done, for the request log
};
// POST requests whose path starts with `prefix` go to `handle` instead of
// the RPC: no bearer token is asked of them (the handler checks what they
// carry), and they are read, bounded and timed like any other request,
// called in a call slot like any call and logged with their answer.
struct Route {
    std::string prefix;
    std::function<RouteAnswer(const RouteRequest&)> handle;
};

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8450;  // 0: an ephemeral port
    std::size_t maxBodyBytes = 64u << 20;
    std::size_t threads = 8;  // calls running at once (the loop has threads beyond them)
    std::size_t maxConnections = 1024;  // more are answered 503 and closed
    // Connections one address may hold at once; 0: a quarter of
    // maxConnections (at least 8, or all of them when fewer).
    std::size_t maxConnectionsPerPeer = 0;
    // TLS handshakes in progress at once; more connections are refused like
    // those beyond maxConnections until some end.
    std::size_t maxHandshakes = 64;
    std::size_t maxRequestsPerConnection = 1000;
    std::size_t maxHeaderBytes = 16u << 10;  // request line and headers together
    std::size_t maxHeaderCount = 100;
    int keepAliveTimeoutSeconds = 5;  // idle between requests
    int handshakeTimeoutSeconds = 5;  // from a TLS connection's accept to its handshake's end
    int headerTimeoutSeconds = 10;    // from a request's first byte to its last header
    int bodyTimeoutSeconds = 30;      // plus one second per MiB of body
    int writeTimeoutSeconds = 60;
    int shutdownGraceSeconds = 10;  // for calls in flight when stopping
    // Bearer tokens accepted on POST /rpc, as they are now (the token file
    // may be read again while serving); null accepts every caller.
    std::shared_ptr<AcceptedTokens> tokens;
    // TLS certificate chain and private key (PEM); both empty: plain HTTP.
    std::string tlsCertFile;
    std::string tlsKeyFile;
    Metrics* metrics = nullptr;  // threads busy with a request, when given
    std::vector<Route> routes;
    bool serveRpc = true;  // false: /rpc is not served (404)

    std::size_t peerShare() const {
        if (maxConnectionsPerPeer) return maxConnectionsPerPeer;
        return std::max(maxConnections / 4, std::min<std::size_t>(maxConnections, 8));
    }
};

class HttpServer {
  public:
    // The hosts' face: POST /rpc and GET /health.
    HttpServer(Dispatcher& dispatcher, store::ConnectionPool& pool, RequestLog& log,
               HttpOptions options);
    // The metrics' face, on an address of its own: GET /metrics only, the
    // text of `metrics`; with `tokens`, a scrape must bring one of them
    // ("Authorization: Bearer") and one without is answered 401 and counted.
    // Its refusals are not written in the request log.
    HttpServer(Metrics& metrics, std::shared_ptr<const TokenSet> tokens, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket; returns the port (useful with port 0).
    int bind();
    // Serves until stop(); call after bind().
    void run();
    // Stops accepting, closes idle and half-received connections at once and
    // lets calls in flight finish within the grace period. Returns at once;
    // run() returns when it is done.
    void stop();
    bool running() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pedweb::server
