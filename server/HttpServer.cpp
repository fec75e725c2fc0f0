#include "HttpServer.h"

#include <httplib.h>
#include <strings.h>

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerObject.h"
#include "platform/adapters/http/JsonRpc.h"
#include "platform/adapters/http/RpcErrors.h"

namespace pedweb::server {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Workers with a bounded queue: when it is full the acceptor waits, so the
// kernel's backlog pushes back instead of memory growing without limit.
class BoundedPool : public httplib::TaskQueue {
  public:
    BoundedPool(std::size_t threads, std::size_t limit, Metrics* metrics)
        : limit_(limit ? limit : 1), metrics_(metrics) {
        for (std::size_t i = 0; i < (threads ? threads : 1); ++i)
            workers_.emplace_back([this] { work(); });
        if (metrics_) metrics_->workers = static_cast<long>(workers_.size());
    }
    ~BoundedPool() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        std::unique_lock lock(mutex_);
        roomy_.wait(lock, [&] { return jobs_.size() < limit_ || stopping_; });
        if (stopping_) return;
        jobs_.push_back(std::move(job));
        if (metrics_) ++metrics_->queuedConnections;
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ && workers_.empty()) return;
            stopping_ = true;
        }
        ready_.notify_all();
        roomy_.notify_all();
        for (auto& w : workers_)
            if (w.joinable()) w.join();
        workers_.clear();
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                if (metrics_) --metrics_->queuedConnections;
                roomy_.notify_one();
            }
            const GaugeHold busy(metrics_ ? &metrics_->busyWorkers : nullptr);
            job();
        }
    }

    std::size_t limit_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable ready_, roomy_;
    bool stopping_ = false;
    Metrics* metrics_;
};

bool knownObject(const httplib::Request& req) {
    const std::string name = req.get_header_value("X-Server-Name");
    const std::string guid = req.get_header_value("X-Server-GUID");
    return name == kServerName && guid.size() == kServerGuid.size() &&
           strncasecmp(guid.c_str(), kServerGuid.data(), guid.size()) == 0;
}

std::string peerOf(const httplib::Request& req) {
    return req.remote_addr + ":" + std::to_string(req.remote_port);
}

}  // namespace

int bodyRefusal(bool post, bool chunked, const std::string* contentLength,
                std::size_t maxBodyBytes) {
    if (chunked) return 411;
    if (!contentLength) return post ? 411 : 0;
    std::size_t length = 0;
    const auto* end = contentLength->data() + contentLength->size();
    const auto [ptr, ec] = std::from_chars(contentLength->data(), end, length);
    if (ec == std::errc::result_out_of_range) return 413;
    if (contentLength->empty() || ec != std::errc{} || ptr != end) return 400;
    return length > maxBodyBytes ? 413 : 0;
}

struct HttpServer::Impl {
    Impl(Dispatcher& d, ConnectionPool& p, RequestLog& l, HttpOptions o)
        : dispatcher(d), pool(p), log(l), options(std::move(o)) {}

    int refusal(const httplib::Request& req) const {
        const bool chunked = req.has_header("Transfer-Encoding");
        const std::string length = req.get_header_value("Content-Length");
        return bodyRefusal(req.method == "POST", chunked,
                           req.has_header("Content-Length") ? &length : nullptr,
                           options.maxBodyBytes);
    }

    void refuse(const httplib::Request& req, httplib::Response& res, int status) {
        res.status = status;
        res.set_header("Connection", "close");
        log.record(
            {peerOf(req), {}, {}, req.method + " " + req.path, status, 0, "recusado pelo HTTP"});
    }

    void setup() {
        server.new_task_queue = [this] {
            // cpp-httplib takes ownership of the queue it is given.
            return std::make_unique<BoundedPool>(options.threads, options.queueLimit,
                                                 options.metrics)
                .release();
        };
        server.set_keep_alive_max_count(options.keepAliveMaxCount);
        server.set_keep_alive_timeout(options.keepAliveTimeoutSeconds);
        server.set_read_timeout(options.readTimeoutSeconds, 0);
        server.set_write_timeout(options.writeTimeoutSeconds, 0);
        server.set_payload_max_length(options.maxBodyBytes);
        server.set_tcp_nodelay(true);

        // Runs before any body is read, whatever the method: refuse what must
        // not be read at all.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (const int status = refusal(req)) {
                refuse(req, res, status);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // A client waiting for "100 Continue" learns of the refusal before sending.
        server.set_expect_100_continue_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                const int status = refusal(req);
                if (status) refuse(req, res, status);
                return status ? status : 100;
            });
        server.set_exception_handler([this](const httplib::Request& req, httplib::Response& res,
                                            std::exception_ptr) {
            res.status = 200;
            res.set_content(http::encodeFailure("null", {http::rpc::kInternalError,
                                                         "Erro interno do servidor de aplicação.",
                                                         {}}),
                            kJson);
            log.record({peerOf(req),
                        {},
                        {},
                        req.method + " " + req.path,
                        http::rpc::kInternalError,
                        0,
                        "exceção no tratamento HTTP"});
        });

        server.Post("/rpc", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string type = req.get_header_value("Content-Type");
            if (type.rfind("application/json", 0) != 0) {
                refuse(req, res, 415);
                return;
            }
            std::string reply = dispatcher.handle(req.body, knownObject(req), peerOf(req));
            if (reply.empty()) {
                res.status = 204;
                return;
            }
            res.set_content(std::move(reply), kJson);
        });
        server.Get("/rpc", [](const httplib::Request&, httplib::Response& res) {
            res.status = 405;
            res.set_header("Allow", "POST");
        });
        server.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
            try {
                auto lease = pool.acquire();
                lease->scalar("SELECT 1");
                res.set_content("{\"status\":\"ok\"}", kJson);
            } catch (const std::exception&) {
                res.status = 503;
                res.set_content("{\"status\":\"unavailable\"}", kJson);
            }
        });
    }

    Dispatcher& dispatcher;
    ConnectionPool& pool;
    RequestLog& log;
    HttpOptions options;
    httplib::Server server;
};

HttpServer::HttpServer(Dispatcher& dispatcher, ConnectionPool& pool, RequestLog& log,
                       HttpOptions options)
    : impl_(std::make_unique<Impl>(dispatcher, pool, log, std::move(options))) {
    impl_->setup();
}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind() {
    auto& o = impl_->options;
    const int port = o.port == 0 ? impl_->server.bind_to_any_port(o.host)
                                 : (impl_->server.bind_to_port(o.host, o.port) ? o.port : -1);
    if (port <= 0) {
        throw std::runtime_error("não foi possível escutar em " + o.host + ":" +
                                 std::to_string(o.port));
    }
    o.port = port;
    return port;
}

void HttpServer::run() {
    impl_->server.listen_after_bind();
}

void HttpServer::stop() {
    if (impl_) impl_->server.stop();
}

bool HttpServer::running() const {
    return impl_->server.is_running();
}

}  // namespace pedweb::server
