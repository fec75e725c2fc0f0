#pragma once
// The HTTP face of the server: POST /rpc and GET /health over cpp-httplib,
// with body limits checked before a body is read, a bounded worker pool and
// keep-alive limits so that idle clients cannot hold every worker.
#include <cstddef>
#include <memory>
#include <string>

#include "ConnectionPool.h"
#include "Dispatcher.h"
#include "Metrics.h"

namespace pedweb::server {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8450;  // 0: an ephemeral port
    std::size_t maxBodyBytes = 64u << 20;
    std::size_t threads = 8;
    std::size_t queueLimit = 256;  // accepted connections waiting for a worker
    std::size_t keepAliveMaxCount = 1000;
    int keepAliveTimeoutSeconds = 5;
    int readTimeoutSeconds = 30;
    int writeTimeoutSeconds = 60;
    Metrics* metrics = nullptr;  // workers and queue, when given
};

// What a request's headers say about its body before it is read: 0 when it
// may be read, else the HTTP status that refuses it (400, 411, 413). A body
// is read only with a length within the limit; a POST must have one.
int bodyRefusal(bool post, bool chunked, const std::string* contentLength,
                std::size_t maxBodyBytes);

class HttpServer {
  public:
    HttpServer(Dispatcher& dispatcher, ConnectionPool& pool, RequestLog& log, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket; returns the port (useful with port 0).
    int bind();
    // Serves until stop(); call after bind().
    void run();
    void stop();
    bool running() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pedweb::server
