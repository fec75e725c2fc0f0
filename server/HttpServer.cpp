#include "HttpServer.h"

#include <strings.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <malloc.h>
#include <openssl/ssl.h>

#include "CallSlots.h"
#include "LoopThreads.h"
#include "WrongTokenPause.h"
#include "adapters/http/JsonRpc.h"
#include "adapters/http/RpcErrors.h"
#include "protocol/RemoteObject.h"
#include "store/StoreSetup.h"

namespace pedweb::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kMetricsText = "text/plain; version=0.0.4; charset=utf-8";
// What a refused connection may still send before it is closed, and how long
// it is given: enough for the client to read the refusal instead of a reset.
constexpr std::size_t kDrainBytes = 256u << 10;
constexpr auto kDrainTime = 2s;
constexpr std::size_t kReadChunk = 16u << 10;

// TLS 1.2 suites with forward secrecy and authenticated encryption only
// (TLS 1.3 has nothing else).
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Handshakes begun since the heaps were last given back: after a burst of
// them the memory they used is returned to the system once they are over.
constexpr std::size_t kHandshakesBeforeTrim = 256;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view sv(beast::string_view text) {
    return {text.data(), text.size()};
}

std::string failureBody(int code, const std::string& message) {
    return http::encodeFailure("null", {code, message, {}});
}

// A reply body held in the pieces it was written in, sent as they are by
// one gathered write: a large packet is never joined into one buffer.
struct PiecesBody {
    using value_type = http::JsonText;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class writer {
      public:
        using const_buffers_type = std::vector<asio::const_buffer>;

        template <bool isRequest, class Fields>
        writer(const bhttp::header<isRequest, Fields>&, const value_type& body) : body_(body) {}

        void init(beast::error_code& ec) { ec = {}; }

        boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code& ec) {
            ec = {};
            if (given_) return boost::none;
            given_ = true;
            const_buffers_type buffers;
            buffers.reserve(body_.pieces().size());
            for (const auto& piece : body_.pieces()) buffers.emplace_back(piece.data(), piece.size());
            return std::make_pair(std::move(buffers), false);
        }

      private:
        const value_type& body_;
        bool given_ = false;
    };
};

// A reply sent in HTTP/1.1 chunks while the call writes it, on the thread
// and strand of the call, which owns the connection meanwhile (nothing else
// of it is pending). Each piece is written at once as far as the socket
// takes it without waiting; what it does not take is kept and sent after
// the call by the ordinary write, under its deadline. So a call never waits
// for a slow client, which costs the memory of its reply, as a reply sent
// whole would.
class ChunkedReply final : public ReplyStream {
  public:
    ChunkedReply(tcp::socket& socket, bool keepAlive) : socket_(socket), keepAlive_(keepAlive) {}
    ~ChunkedReply() {
        beast::error_code ignored;
        if (started_) socket_.non_blocking(false, ignored);
    }
    ChunkedReply(const ChunkedReply&) = delete;
    ChunkedReply& operator=(const ChunkedReply&) = delete;

    void send(std::vector<std::string> pieces) override {
        if (lost_) throw std::runtime_error("o cliente deixou de receber a resposta");
        if (!started_) {
            started_ = true;
            beast::error_code ignored;
            socket_.non_blocking(true, ignored);
            pending_.push_back(header());
        }
        for (auto& piece : pieces) {
            if (piece.empty()) continue;
            pending_.push_back(sizeLine(piece.size()));
            pending_.push_back(std::move(piece));
            pending_.push_back("\r\n");
        }
        writeWhatFits();
        if (lost_) throw std::runtime_error("o cliente deixou de receber a resposta");
    }
    void finish() override {
        if (lost_ || aborted_) return;
        pending_.push_back("0\r\n\r\n");
        finished_ = true;
        writeWhatFits();
    }
    void abort() override {
        aborted_ = true;
        pending_.clear();
    }
    bool started() const override { return started_; }

    bool complete() const { return finished_ && !lost_ && !aborted_; }
    bool keepAlive() const { return keepAlive_; }
    // What is still to be sent; valid while this reply lives.
    std::vector<asio::const_buffer> unsent() const {
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(pending_.size());
        for (const auto& piece : pending_)
            buffers.push_back(asio::buffer(piece) + (buffers.empty() ? offset_ : 0));
        return buffers;
    }

  private:
    std::string header() const {
        bhttp::response<bhttp::empty_body> head(bhttp::status::ok, 11);
        head.set(bhttp::field::content_type, kJson);
        head.chunked(true);
        head.keep_alive(keepAlive_);
        std::string text = "HTTP/1.1 200 ";
        text += sv(head.reason());
        text += "\r\n";
        for (const auto& field : head) {
            text += sv(field.name_string());
            text += ": ";
            text += sv(field.value());
            text += "\r\n";
        }
        text += "\r\n";
        return text;
    }

    static std::string sizeLine(std::size_t size) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, size, 16).ptr;
        std::string line(digits, end);
        line += "\r\n";
        return line;
    }

    void writeWhatFits() {
        constexpr std::size_t kAtOnce = 48;  // a size line, a piece and its end each
        while (!pending_.empty()) {
            std::array<asio::const_buffer, kAtOnce> buffers{};
            std::size_t n = 0;
            for (auto it = pending_.begin(); it != pending_.end() && n < kAtOnce; ++it, ++n)
                buffers[n] = asio::buffer(*it) + (n == 0 ? offset_ : 0);
            beast::error_code ec;
            std::size_t written = socket_.write_some(buffers, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) return;
            if (ec) {
                lost_ = true;
                pending_.clear();
                return;
            }
            while (written > 0) {
                const std::size_t left = pending_.front().size() - offset_;
                if (written < left) {
                    offset_ += written;
                    break;
                }
                written -= left;
                offset_ = 0;
                pending_.pop_front();
            }
        }
    }

    tcp::socket& socket_;
    bool keepAlive_;
    bool started_ = false, finished_ = false, aborted_ = false, lost_ = false;
    std::deque<std::string> pending_;
    std::size_t offset_ = 0;  // bytes of the first pending piece already sent
};

class Session;

// The loop's threads beyond those running calls, left to read, write and
// encrypt while every call slot is busy: one for every eight slots, from one
// to four. Each thread serving the loop beyond what is needed costs every
// small request more wake-ups (measured: with 8 slots, one client's small
// calls at 5.5k/s with one spare thread, 3.6k/s with two).
std::size_t spareThreads(std::size_t callSlots) {
    return std::clamp<std::size_t>(callSlots / 8, 1, 4);
}

// What an address serves.
enum class Face {
    Calls,    // the hosts': POST /rpc, GET /health
    Metrics,  // monitoring's: GET /metrics
};

// What every connection shares: the options, what the face serves from
// (the dispatcher, the store and the log; or the metrics) and the registry
// that stopping walks.
struct Shared {
    Shared(Dispatcher& d, store::ConnectionPool& p, RequestLog& l, HttpOptions o)
        : face(Face::Calls), dispatcher(&d), pool(&p), log(&l), options(std::move(o)),
          calls(options.threads), loop(spareThreads(calls.slots()), calls.slots()) {}
    Shared(Metrics& m, std::shared_ptr<const TokenSet> t, HttpOptions o)
        : face(Face::Metrics), scraped(&m), scrapeTokens(std::move(t)), options(std::move(o)),
          calls(options.threads), loop(spareThreads(calls.slots()), calls.slots()) {}

    const Face face;
    // The calls' face.
    Dispatcher* dispatcher = nullptr;
    store::ConnectionPool* pool = nullptr;
    RequestLog* log = nullptr;
    // The metrics' face: what is scraped, and the tokens a scrape must
    // bring (null: none asked).
    Metrics* scraped = nullptr;
    std::shared_ptr<const TokenSet> scrapeTokens;
    HttpOptions options;
    // At most this many calls at once, on the loop's threads; the loop has
    // threads beyond them, so replies being sent and requests being read keep
    // moving while every slot is busy.
    CallSlots calls;
    LoopThreads loop;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> handshakes{0};  // TLS handshakes in progress
    std::atomic<std::size_t> handshakesSinceTrim{0};
    WrongTokenPause wrongTokens;

    // Connections per address (without the port), for each one's share.
    std::mutex peersMutex;
    std::unordered_map<std::string, std::size_t> perPeer;

    // Takes a slot for a new connection from `address`, unless the server
    // or that address's share is full.
    bool admit(const std::string& address) {
        std::lock_guard lock(peersMutex);
        if (connections >= options.maxConnections) return false;
        auto& held = perPeer[address];
        if (held >= options.peerShare()) return false;
        ++held;
        ++connections;
        return true;
    }
    // Handshakes in progress hold the most memory per connection, and
    // their blocks lie spread over every thread's heap; after a burst of
    // them, once none is left in progress, the free pages go back.
    void handshakeEnded() {
        if (--handshakes == 0 && handshakesSinceTrim >= kHandshakesBeforeTrim) {
            handshakesSinceTrim = 0;
            malloc_trim(0);
        }
    }

    void leave(const std::string& address) {
        std::lock_guard lock(peersMutex);
        --connections;
        if (auto it = perPeer.find(address); it != perPeer.end() && --it->second == 0)
            perPeer.erase(it);
    }

    std::mutex sessionsMutex;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;

    void refused(const std::string& peer, std::string_view what, int status) {
        if (log) log->record({peer, {}, {}, std::string(what), status, 0, "recusado pelo HTTP"});
    }
};

// One connection, over plain TCP or TLS. Every handler runs on the
// connection's strand; `phase_` says what it waits for.
class Session : public std::enable_shared_from_this<Session> {
  public:
    enum class Phase { Handshake, Idle, Header, Body, Calling, Writing, Closing };

    // Made only once `admit(address)` took a slot for it.
    Session(Shared& shared, std::string peer, std::string address)
        : shared_(shared), peer_(std::move(peer)), address_(std::move(address)) {}
    virtual ~Session() { shared_.leave(address_); }

    virtual void start() = 0;
    // Stopping: connections that wait for or are receiving a request close
    // now; a call in flight is answered, then its connection closes.
    virtual void closeIfIdle() = 0;
    virtual void forceClose() = 0;

  protected:
    Shared& shared_;
    std::string peer_;     // address and port, for the log
    std::string address_;  // whose share the connection is counted in
};

template <class Stream>
class Connection : public Session {
  public:
    Connection(Shared& shared, std::string peer, std::string address, Stream stream)
        : Session(shared, std::move(peer), std::move(address)), stream_(std::move(stream)),
          buffer_(kDrainBytes), pause_(stream_.get_executor()) {}
    ~Connection() override { endHandshake(); }

    void start() override {
        if constexpr (kTls) {
            // Counted from here (the accept checked the cap) to its end,
            // whichever way it ends.
            phase_ = Phase::Handshake;
            handshaking_ = true;
            ++shared_.handshakes;
            ++shared_.handshakesSinceTrim;
            lowest().expires_after(std::chrono::seconds(shared_.options.handshakeTimeoutSeconds));
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = self()](beast::error_code ec) {
                                        self->endHandshake();
                                        if (ec) return self->closeNow();
                                        self->waitRequest();
                                    });
        } else {
            waitRequest();
        }
    }

    void closeIfIdle() override {
        asio::dispatch(stream_.get_executor(), [self = self()] {
            if (self->phase_ != Phase::Calling && self->phase_ != Phase::Writing)
                self->closeNow();
        });
    }

    void forceClose() override {
        asio::dispatch(stream_.get_executor(), [self = self()] { self->closeNow(); });
    }

  private:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    void endHandshake() {
        if (!handshaking_) return;
        handshaking_ = false;
        shared_.handshakeEnded();
    }

    std::shared_ptr<Connection> self() {
        return std::static_pointer_cast<Connection>(shared_from_this());
    }
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }
    const HttpOptions& options() const { return shared_.options; }

    // Between requests: wait for the first byte of the next one, within the
    // keep-alive idle time (the header time for a connection's first request).
    void waitRequest() {
        if (shared_.stopping) return closeNow();
        phase_ = Phase::Idle;
        route_ = nullptr;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(options().maxHeaderBytes));
        parser_->body_limit(options().maxBodyBytes);
        if (buffer_.size() > 0) return startHeader();  // pipelined
        lowest().expires_after(std::chrono::seconds(
            served_ == 0 ? options().headerTimeoutSeconds : options().keepAliveTimeoutSeconds));
        readMore();
    }

    // The whole header within one deadline, however slowly it trickles.
    void startHeader() {
        phase_ = Phase::Header;
        lowest().expires_after(std::chrono::seconds(options().headerTimeoutSeconds));
        parse();
    }

    void startBody() {
        phase_ = Phase::Body;
        const auto length = parser_->content_length().value_or(0);
        lowest().expires_after(std::chrono::seconds(options().bodyTimeoutSeconds) +
                               std::chrono::seconds(length >> 20));
        parse();
    }

    void readMore() {
        const std::size_t room = std::min(kReadChunk, buffer_.max_size() - buffer_.size());
        stream_.async_read_some(buffer_.prepare(room),
                                [self = self()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->readFailed(ec);
                                    self->buffer_.commit(n);
                                    if (self->phase_ == Phase::Idle) return self->startHeader();
                                    self->parse();
                                });
    }

    // Feeds what has arrived to the parser, in place: reads are asked for
    // only when it needs more.
    void parse() {
        while (buffer_.size() > 0 && !parser_->is_done()) {
            beast::error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == bhttp::error::need_more) break;
            if (ec) return readFailed(ec);
            if (phase_ == Phase::Header && parser_->is_header_done()) return onHeader();
        }
        if (parser_->is_done()) return route();
        if (buffer_.size() >= buffer_.max_size())
            return refuse(bhttp::status::request_header_fields_too_large);
        readMore();
    }

    void onHeader() {
        const auto& req = parser_->get();
        const std::string_view target = sv(req.target());
        const std::string_view path = target.substr(0, target.find('?'));
        // The path only: a query string may carry a credential.
        what_ = std::string(sv(req.method_string())).substr(0, 20) + " " +
                std::string(path.substr(0, 200));
        std::size_t count = 0, lengths = 0, hosts = 0, authorizations = 0;
        for (const auto& field : req) {
            ++count;
            if (field.name() == bhttp::field::content_length) ++lengths;
            if (field.name() == bhttp::field::host) ++hosts;
            if (field.name() == bhttp::field::authorization) ++authorizations;
        }
        if (count > options().maxHeaderCount)
            return refuse(bhttp::status::request_header_fields_too_large);
        // One Host (required from HTTP/1.1 on) and at most one credential:
        // which of two a proxy in front would take cannot be known.
        if (hosts > 1 || (hosts == 0 && req.version() >= 11) || authorizations > 1)
            return refuse(bhttp::status::bad_request);
        const bool chunked = req.count(bhttp::field::transfer_encoding) > 0;
        // Two lengths, or a length beside a transfer coding, could be read
        // differently by a proxy in front: refused, never guessed.
        if (lengths > 1 || (lengths && chunked)) return refuse(bhttp::status::bad_request);
        if (chunked) return refuse(bhttp::status::length_required);
        const auto length = parser_->content_length();
        if (length && *length > options().maxBodyBytes)
            return refuse(bhttp::status::payload_too_large);

        path_ = std::string(path);
        caller_.clear();
        route_ = shared_.face == Face::Calls ? routeOf(path) : nullptr;
        if (shared_.face == Face::Metrics) {
            if (path != "/metrics" ||
                (req.method() != bhttp::verb::get && req.method() != bhttp::verb::head))
                return refuse(bhttp::status::not_found);
            if (shared_.scrapeTokens &&
                !shared_.scrapeTokens->acceptsHeader(sv(req[bhttp::field::authorization]))) {
                ++shared_.scraped->unauthorized;
                return refuse(bhttp::status::unauthorized);
            }
        } else if (route_) {
            if (req.method() != bhttp::verb::post) return refuse(bhttp::status::method_not_allowed);
            if (!lengths) return refuse(bhttp::status::length_required);
        } else if (path == "/rpc" && !options().serveRpc) {
            return refuse(bhttp::status::not_found);
        } else if (path == "/rpc" && req.method() == bhttp::verb::post) {
            if (!lengths) return refuse(bhttp::status::length_required);
            if (!startsWithNoCase(sv(req[bhttp::field::content_type]),
                                  "application/json"))
                return refuse(bhttp::status::unsupported_media_type);
            if (options().tokens) {
                auto caller =
                    options().tokens->current()->callerOf(sv(req[bhttp::field::authorization]));
                if (!caller) return unauthorized();
                caller_ = std::move(*caller);
                if (options().metrics) options().metrics->recordCaller(caller_);
            }
        } else if (path == "/rpc") {
            return refuse(bhttp::status::method_not_allowed);
        } else if (path != "/health" ||
                   (req.method() != bhttp::verb::get && req.method() != bhttp::verb::head)) {
            return refuse(bhttp::status::not_found);
        }
        if (startsWithNoCase(sv(req[bhttp::field::expect]), "100-continue")) {
            // The client waits for this before it sends the body.
            continue_.emplace(bhttp::status::continue_, req.version());
            phase_ = Phase::Writing;
            lowest().expires_after(std::chrono::seconds(options().writeTimeoutSeconds));
            return bhttp::async_write(stream_, *continue_,
                                      [self = self()](beast::error_code ec, std::size_t) {
                                          if (ec) return self->closeNow();
                                          self->startBody();
                                      });
        }
        startBody();
    }

    const Route* routeOf(std::string_view path) const {
        for (const Route& route : options().routes)
            if (!route.prefix.empty() && route.handle && path.substr(0, route.prefix.size()) == route.prefix)
                return &route;
        return nullptr;
    }

    // A request of a route of its own: its handler's answer, or 500 (with
    // the cause in the log) when it throws.
    std::pair<bhttp::status, http::JsonText> callRoute() {
        auto& req = parser_->get();
        const auto started = std::chrono::steady_clock::now();
        RouteAnswer answer;
        try {
            const auto header = [&req](std::string_view name) {
                return sv(req[beast::string_view(name.data(), name.size())]);
            };
            answer = route_->handle({path_, header, req.body(), peer_});
        } catch (const std::exception& e) {
            answer = {500, "{\"status\":\"erro\"}", std::string("exceção na rota: ") + e.what()};
        }
        if (answer.status < 100 || answer.status > 599) answer.status = 500;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        shared_.log->record({peer_, {}, {}, what_, answer.status >= 400 ? answer.status : 0, ms, answer.note});
        std::string().swap(req.body());
        return {static_cast<bhttp::status>(answer.status), http::JsonText(std::move(answer.body))};
    }

    // A wrong or missing token: refused at once the first few times from an
    // address, then after a growing pause (a timer; no thread waits).
    void unauthorized() {
        if (options().metrics) ++options().metrics->unauthorized;
        const auto pause = shared_.wrongTokens.failed(address_);
        if (pause.count() == 0) return refuseUnauthorized();
        lowest().expires_never();
        pause_.expires_after(pause);
        pause_.async_wait([self = self()](beast::error_code ec) {
            if (ec || self->phase_ == Phase::Closing) return;
            self->refuseUnauthorized();
        });
    }
    void refuseUnauthorized() {
        refuse(bhttp::status::unauthorized, failureBody(http::rpc::kUnauthorized, "não autorizado"));
    }

    void readFailed(beast::error_code ec) {
        if (ec == bhttp::error::header_limit)
            return refuse(bhttp::status::request_header_fields_too_large);
        if (ec == bhttp::error::body_limit) return refuse(bhttp::status::payload_too_large);
        // The peer went away, timed out or is being stopped: nothing to say.
        if (phase_ == Phase::Idle || ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::ssl::error::stream_truncated ||
            ec == bhttp::error::partial_message)
            return closeNow();
        refuse(bhttp::status::bad_request);
    }

    // A request read whole is called at once, on this thread and strand,
    // when a call slot is free, and answered from here; otherwise it waits in
    // line and is called on this strand when a slot is handed to it. Nothing
    // else of the connection runs meanwhile (no read or timer is pending
    // while it waits or calls).
    void route() {
        phase_ = Phase::Calling;
        lowest().expires_never();
        const bool now = shared_.calls.enterOrWait([self = self()] {
            asio::post(self->stream_.get_executor(), [self] { self->callAndReply(); });
        });
        if (now) callAndReply();
    }

    // Runs with a call slot taken for it, which it frees once the call is
    // done, before the answer is written.
    void callAndReply() {
        std::pair<bhttp::status, http::JsonText> answer;
        {
            const CallSlotHold slot(shared_.calls);
            const LoopCallHold busy(shared_.loop);
            answer = call();
        }
        if (chunked_ && chunked_->started()) return endStream();
        chunked_.reset();
        reply(answer.first, std::move(answer.second));
    }

    // A call holds its thread and its slot while it runs, and nothing else.
    std::pair<bhttp::status, http::JsonText> call() {
        const GaugeHold busy(options().metrics ? &options().metrics->busyWorkers : nullptr);
        auto& req = parser_->get();
        if (shared_.face == Face::Metrics) return {bhttp::status::ok, shared_.scraped->render()};
        if (route_) return callRoute();
        if (path_ == "/health") {
            // "read-only": the store answers but refuses writes (a
            // standby after a failover, a file no longer writable).
            std::string_view status = "unavailable";
            try {
                auto lease = shared_.pool->acquire();
                lease->scalar("SELECT 1");
                status = lease->readOnly() ? "read-only" : "ok";
            } catch (const std::exception&) {
            }
            return {status == "ok" ? bhttp::status::ok : bhttp::status::service_unavailable,
                    "{\"status\":\"" + std::string(status) + "\"}"};
        }
        const bool known =
            sv(req["X-Server-Name"]) == protocol::kServerName &&
            sv(req["X-Server-GUID"]).size() == protocol::kServerGuid.size() &&
            strncasecmp(req["X-Server-GUID"].data(), protocol::kServerGuid.data(), protocol::kServerGuid.size()) == 0;
        // A long read is sent as it is written, in HTTP/1.1 chunks; over TLS
        // the reply is sent whole once written (the encrypting stream has no
        // write that returns instead of waiting).
        if constexpr (!kTls) {
            if (req.version() == 11)
                chunked_.emplace(lowest().socket(),
                                 req.keep_alive() && served_ + 1 < options().maxRequestsPerConnection);
        }
        http::JsonText answer;
        try {
            answer = shared_.dispatcher->handle(req.body(), known, peer_,
                                                chunked_ ? &*chunked_ : nullptr, caller_);
        } catch (const std::exception& e) {
            answer = failureBody(http::rpc::kInternalError, "Erro interno do servidor de aplicação.");
            shared_.log->record({peer_, {}, {}, "POST /rpc", http::rpc::kInternalError, 0,
                                 std::string("exceção no tratamento HTTP: ") + e.what()});
        }
        std::string().swap(req.body());
        if (answer.empty()) return {bhttp::status::no_content, {}};
        return {bhttp::status::ok, std::move(answer)};
    }

    // The answer to a request that was read whole; the connection is kept
    // unless the client, the request cap or stopping says otherwise.
    void reply(bhttp::status status, http::JsonText body) {
        if (phase_ == Phase::Closing) return;
        const auto& req = parser_->get();
        ++served_;
        const bool keep = req.keep_alive() && !shared_.stopping &&
                          served_ < options().maxRequestsPerConnection;
        send(status, std::move(body), keep, req.method() == bhttp::verb::head);
    }

    // Refused from its header or a broken read: answered, then the connection
    // closes, so whatever the client sent after it is never read as a request.
    void refuse(bhttp::status status, http::JsonText body = {}) {
        shared_.refused(peer_, what_.empty() ? "-" : what_, static_cast<int>(status));
        send(status, std::move(body), false, false);
    }

    void send(bhttp::status status, http::JsonText body, bool keep, bool headOnly) {
        const unsigned version = parser_ && parser_->get().version() == 10 ? 10 : 11;
        response_.emplace(status, version);
        if (!body.empty())
            response_->set(bhttp::field::content_type,
                           shared_.face == Face::Metrics ? kMetricsText : kJson);
        if (status == bhttp::status::method_not_allowed) response_->set(bhttp::field::allow, "POST");
        if (status == bhttp::status::unauthorized && !route_)
            response_->set(bhttp::field::www_authenticate, "Bearer");
        response_->body() = std::move(body);
        response_->keep_alive(keep);
        response_->prepare_payload();
        if (headOnly) response_->body() = {};
        phase_ = Phase::Writing;
        lowest().expires_after(std::chrono::seconds(options().writeTimeoutSeconds));
        bhttp::async_write(stream_, *response_,
                           [self = self(), keep](beast::error_code ec, std::size_t) {
                               self->response_.reset();
                               if (ec) return self->closeNow();
                               if (keep) return self->waitRequest();
                               self->closeGracefully();
                           });
    }

    // After a call whose reply went out as it was written: what the socket
    // did not take during the call is sent now, within the write deadline.
    // A reply that did not end (the call failed after its first piece, or
    // the client stopped reading) closes the connection at once, so the
    // client sees a broken reply, never a short one taken for whole.
    void endStream() {
        ++served_;
        if (phase_ == Phase::Closing || !chunked_->complete()) {
            chunked_.reset();
            return closeNow();
        }
        const bool keep = chunked_->keepAlive() && !shared_.stopping;
        auto buffers = chunked_->unsent();
        if (buffers.empty()) {
            chunked_.reset();
            if (keep) return waitRequest();
            return closeGracefully();
        }
        phase_ = Phase::Writing;
        lowest().expires_after(std::chrono::seconds(options().writeTimeoutSeconds));
        asio::async_write(stream_, std::move(buffers),
                          [self = self(), keep](beast::error_code ec, std::size_t) {
                              self->chunked_.reset();
                              if (ec) return self->closeNow();
                              if (keep) return self->waitRequest();
                              self->closeGracefully();
                          });
    }

    // Closes after an answer without a reset that could destroy it: the
    // sending side is shut, and what the client still sends is read and
    // dropped for a short while.
    void closeGracefully() {
        phase_ = Phase::Closing;
        lowest().expires_after(kDrainTime);
        if constexpr (kTls) {
            stream_.async_shutdown([self = self()](beast::error_code) { self->closeNow(); });
        } else {
            beast::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            drain(0);
        }
    }

    void drain(std::size_t drained) {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(kReadChunk),
                                [self = self(), drained](beast::error_code ec, std::size_t n) {
                                    if (ec || drained + n > kDrainBytes) return self->closeNow();
                                    self->drain(drained + n);
                                });
    }

    // A call in flight when this runs answers into a closed socket and ends.
    void closeNow() {
        phase_ = Phase::Closing;
        pause_.cancel();
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<bhttp::response<PiecesBody>> response_;
    std::optional<bhttp::response<bhttp::empty_body>> continue_;
    std::optional<ChunkedReply> chunked_;  // the reply of the call in flight, when sent as written
    Phase phase_ = Phase::Idle;
    std::size_t served_ = 0;
    std::string what_;  // method and path, for the log
    std::string path_;
    const Route* route_ = nullptr;  // the request's own route, when it has one
    std::string caller_;  // the name of the token the request came with
    asio::steady_timer pause_;  // before refusing a wrong token
    bool handshaking_ = false;
};

using PlainConnection = Connection<beast::tcp_stream>;
using TlsConnection = Connection<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

struct HttpServer::Impl {
    // Takes what Shared takes for its face.
    template <class... FaceArgs>
    explicit Impl(FaceArgs&&... face)
        : shared(std::forward<FaceArgs>(face)...), acceptor(io), drainTimer(io) {
        if (shared.options.metrics)
            shared.options.metrics->workers = static_cast<long>(shared.options.threads);
        if (!shared.options.tlsCertFile.empty() || !shared.options.tlsKeyFile.empty()) {
            tls.emplace(asio::ssl::context::tls_server);
            tls->set_options(asio::ssl::context::default_workarounds |
                             asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                             asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                             asio::ssl::context::single_dh_use);
            SSL_CTX* context = tls->native_handle();
            SSL_CTX_set_cipher_list(context, kTls12Ciphers);
            // Idle connections give their read and write buffers back.
            SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
            try {
                tls->use_certificate_chain_file(shared.options.tlsCertFile);
                tls->use_private_key_file(shared.options.tlsKeyFile, asio::ssl::context::pem);
            } catch (const std::exception& e) {
                throw store::StartRefused("não foi possível carregar o certificado TLS (" +
                                          shared.options.tlsCertFile + ", " +
                                          shared.options.tlsKeyFile + "): " + e.what());
            }
        }
    }

    void accept() {
        acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec,
                                                            tcp::socket socket) {
            if (ec == asio::error::operation_aborted || shared.stopping) return;
            if (ec) {
                // Out of descriptors or similar: try again shortly, without spinning.
                drainTimer.expires_after(50ms);
                drainTimer.async_wait([this](beast::error_code) {
                    if (!shared.stopping) accept();
                });
                return;
            }
            serve(std::move(socket));
            accept();
        });
    }

    void serve(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        std::string address = ec ? std::string("-") : remote.address().to_string();
        std::string peer = ec ? address : address + ":" + std::to_string(remote.port());
        socket.set_option(tcp::no_delay(true), ec);
        if (tls && shared.handshakes >= shared.options.maxHandshakes)
            return refuseAtAccept(socket, peer, "handshakes TLS demais");
        if (!shared.admit(address))
            return refuseAtAccept(socket, peer, "conexões demais");
        std::shared_ptr<Session> session;
        if (tls)
            session = std::make_shared<TlsConnection>(
                shared, std::move(peer), std::move(address),
                beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls));
        else
            session = std::make_shared<PlainConnection>(shared, std::move(peer), std::move(address),
                                                        beast::tcp_stream(std::move(socket)));
        {
            std::lock_guard lock(shared.sessionsMutex);
            for (auto it = shared.sessions.begin(); it != shared.sessions.end();)
                it = it->second.expired() ? shared.sessions.erase(it) : std::next(it);
            shared.sessions.emplace(session.get(), session);
        }
        session->start();
    }

    // A clear refusal instead of a silent wait, written without blocking, at
    // most once: a 503 on a plain port; on a TLS port a TLS alert (what a
    // TLS client can read before any handshake), never plain text.
    void refuseAtAccept(tcp::socket& socket, const std::string& peer, std::string_view why) {
        static constexpr std::string_view busy =
            "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\n"
            "Content-Type: application/json; charset=utf-8\r\nContent-Length: 19\r\n\r\n"
            "{\"status\":\"busy\"}\r\n";
        // An alert record: fatal (2), internal_error (80).
        static constexpr unsigned char alert[] = {0x15, 0x03, 0x03, 0x00, 0x02, 0x02, 0x50};
        beast::error_code ec;
        socket.non_blocking(true, ec);
        if (tls)
            socket.write_some(asio::buffer(alert, sizeof alert), ec);
        else
            socket.write_some(asio::buffer(busy.data(), busy.size()), ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        shared.refused(peer, why, 503);
    }

    std::vector<std::shared_ptr<Session>> liveSessions() {
        std::vector<std::shared_ptr<Session>> live;
        std::lock_guard lock(shared.sessionsMutex);
        for (auto& [_, weak] : shared.sessions)
            if (auto s = weak.lock()) live.push_back(std::move(s));
        return live;
    }

    // Runs on the event loop once stop() is called.
    void beginStop() {
        beast::error_code ignored;
        acceptor.close(ignored);
        for (auto& s : liveSessions()) s->closeIfIdle();
        graceEnd = std::chrono::steady_clock::now() +
                   std::chrono::seconds(shared.options.shutdownGraceSeconds);
        watchStop();
    }

    void watchStop() {
        drainTimer.expires_after(20ms);
        drainTimer.async_wait([this](beast::error_code) {
            if (shared.connections == 0) return stopLoop();
            if (std::chrono::steady_clock::now() >= graceEnd) {
                for (auto& s : liveSessions()) s->forceClose();
                return stopLoop();
            }
            watchStop();
        });
    }

    void stopLoop() {
        io.stop();
        shared.loop.stop();
    }

    Shared shared;
    std::optional<asio::ssl::context> tls;  // before the loop: its connections use it
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer drainTimer;
    std::chrono::steady_clock::time_point graceEnd;
    std::atomic<bool> running{false};
};

HttpServer::HttpServer(Dispatcher& dispatcher, store::ConnectionPool& pool, RequestLog& log,
                       HttpOptions options)
    : impl_(std::make_unique<Impl>(dispatcher, pool, log, std::move(options))) {}

HttpServer::HttpServer(Metrics& metrics, std::shared_ptr<const TokenSet> tokens,
                       HttpOptions options)
    : impl_(std::make_unique<Impl>(metrics, std::move(tokens), std::move(options))) {}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind() {
    auto& o = impl_->shared.options;
    auto fail = [&](const std::string& why) {
        const char* what = impl_->shared.face == Face::Metrics ? "as métricas em " : "em ";
        throw std::runtime_error("não foi possível escutar " + std::string(what) + o.host + ":" +
                                 std::to_string(o.port) + " (" + why + ")");
    };
    beast::error_code ec;
    tcp::resolver resolver(impl_->io);
    const auto found = resolver.resolve(o.host, std::to_string(o.port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) fail(ec ? ec.message() : "endereço desconhecido");
    const tcp::endpoint endpoint = found.begin()->endpoint();
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) fail(ec.message());
    o.port = acceptor.local_endpoint().port();
    return o.port;
}

void HttpServer::run() {
    auto& impl = *impl_;
    if (impl.shared.stopping) return;
    impl.accept();
    impl.running = true;
    impl.shared.loop.run(impl.io);
    // Calls still running past the grace period ended before their threads
    // did; those still in line are dropped with their connections.
    impl.shared.calls.clear();
    impl.running = false;
}

void HttpServer::stop() {
    if (!impl_ || impl_->shared.stopping.exchange(true)) return;
    asio::post(impl_->io, [impl = impl_.get()] { impl->beginStop(); });
}

bool HttpServer::running() const {
    return impl_->running;
}

}  // namespace pedweb::server
