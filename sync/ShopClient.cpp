/*
 * Sends requests to the shop and turns what comes back into a ShopReply or a ShopError. get() and
 * post() both go through send(), which signs or encodes the path, times the attempt with the
 * deadline, and then decides between returning, throwing and waiting for another attempt. The
 * deadline is shared by the HTTP client's socket callback, by send() and by the stop request, so
 * it has to exist before the first socket opens and be detached before it is destroyed. The waits
 * between attempts go through options_.sleep, which the constructor fills in when the caller gave
 * none.
 */
#include "ShopClient.h"

#include <httplib.h>

#include <ctime>
#include <thread>

#include "Digest.h"
#include "StoreRows.h"
#include "adapters/http/JsonCodec.h"
#include "adapters/http/OutsideJson.h"
#include "adapters/http/VerifyingClient.h"

namespace pedweb::sync {
namespace {

constexpr const char* kApiPrefix = "/wp-json/wc/v3/";

// The first pair is led by "?" and the later ones by "&"; without parameters the result is empty
// and the path stays as it was.
std::string encodeQuery(const QueryParams& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        out += out.empty() ? '?' : '&';
        out += percentEncode(key) + "=" + percentEncode(value);
    }
    return out;
}

// A header that is absent and one that does not start with a number both give -1, so a count of 0
// still means that the shop said zero.
long long headerNumber(const httplib::Response& response, const char* name) {
    if (!response.has_header(name)) return -1;
    try {
        return std::stoll(response.get_header_value(name));
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

// Gives no value for text that is neither form, and the caller then keeps its own back-off. Digits
// are cut to the first six so that stoll cannot overflow: "120" gives 120 s, and "99999999" gives
// 999999 s, which send() caps at maxBackoff.
std::optional<std::chrono::milliseconds> retryAfterWait(const std::string& text, std::time_t now) {
    if (text.empty()) return std::nullopt;
    if (text.find_first_not_of("0123456789") == std::string::npos)
        return std::chrono::seconds(std::stoll(text.substr(0, 6)));
    // An HTTP date: "Fri, 18 Dec 2026 13:05:00 GMT".
    std::tm when{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &when);
    // strptime returns null on a mismatch and otherwise the place where it stopped, so text left
    // over after "GMT" is refused as well.
    if (!end || *end) return std::nullopt;
    const std::time_t at = timegm(&when);
    // The header's date is in GMT, hence timegm and not mktime above. A date already past means no
    // wait, never a negative one.
    return std::chrono::seconds(at > now ? at - now : 0);
}

namespace {

std::optional<std::chrono::milliseconds> retryAfter(const httplib::Response& response) {
    if (!response.has_header("Retry-After")) return std::nullopt;
    return retryAfterWait(response.get_header_value("Retry-After"), std::time(nullptr));
}

std::string transportText(httplib::Error error, const httplib::Client& client, const ShopUrl& url) {
    const std::string where = url.hostPort();
    // A TLS failure has its own, more exact text, so it is asked for before the general cases.
    if (const auto tls = http::tlsFailureText(error, client, url)) return *tls;
    switch (error) {
        case httplib::Error::Connection:
            return "não foi possível conectar à loja em " + where;
        case httplib::Error::ConnectionTimeout:
            return "tempo esgotado ao conectar à loja em " + where;
        case httplib::Error::Read:
            return "a loja em " + where + " não respondeu a tempo ou fechou a conexão";
        case httplib::Error::Write:
            return "a conexão com a loja em " + where + " caiu durante o envio";
        default:
            return "sem resposta da loja em " + where + " (" + httplib::to_string(error) + ")";
    }
}

// MiB is used for whole multiples alone, so that a limit reads as it was set: 8388608 gives "8
// MiB", 1572864 gives "1536 KiB". Other sizes are rounded down to the KiB.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes >= 1024) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool retryable(int status) { return status == 429 || status >= 500; }

// The shop's error body: {"code": ..., "message": ..., "data": {"status": ...}}.
ShopError errorFrom(int status, const std::string& body, const std::string& what) {
    // Both stay empty when the body is not a JSON object, such as a proxy's HTML page; the error
    // then carries the status text and the request alone.
    std::string code;
    std::string message;
    try {
        const Json json = http::parseOutsideJson(body).value;
        if (json.is_object()) {
            if (json.contains("code") && json["code"].is_string()) code = json["code"];
            if (json.contains("message") && json["message"].is_string()) message = json["message"];
        }
    } catch (const std::exception&) {
    }
    // The shop's words are quoted, not trusted: cut to a readable length.
    if (code.size() > 100) code = clipUtf8(code, 100);
    if (message.size() > 300) message = clipUtf8(message, 300) + "…";
    std::string text;
    if (status == 401)
        text = "a loja recusou a chave ou o segredo do consumidor (HTTP 401)";
    else if (status == 403)
        text = "a chave do consumidor não tem permissão para esta operação (HTTP 403)";
    else
        text = "a loja respondeu HTTP " + std::to_string(status);
    text += " em " + what;
    if (!message.empty()) text += ": " + message;
    if (!code.empty()) text += " [" + code + "]";
    return ShopError(status, code, text);
}

}  // namespace

ShopClient::ShopClient(const ShopUrl& url, Credentials credentials, TransportOptions options)
    : url_(url), credentials_(std::move(credentials)), options_(std::move(options)) {
    // Checked before a client is opened, so a refused address is never contacted.
    if (url_.scheme == "http" && !url_.loopback() && !options_.allowHttp)
        throw ShopError(0, ShopError::kTransportRefused, "endereço http:// sem criptografia recusado para " + url_.host +
                                   " (use https://, ou --allow-http para aceitá-lo)");
    try {
        http_ = http::openVerifyingClient(url_, options_.caFile);
    } catch (const std::runtime_error& e) {
        // Given the transport code so that fatal() is true: no later request of the run would fare
        // better.
        throw ShopError(0, ShopError::kTransportRefused, e.what());
    }
    const auto timeout = static_cast<time_t>(options_.timeoutSeconds);
    http_->set_connection_timeout(timeout);
    http_->set_read_timeout(timeout);
    http_->set_write_timeout(timeout);
    // Each wait above is bounded by the library; the whole request by this.
    deadline_ = std::make_unique<RequestDeadline>();
    // The callback holds a plain pointer to the deadline, which is why the deadline is made first
    // and outlives the client. Setting a callback replaces the library's own, so the default
    // options are applied by hand.
    http_->set_socket_options([deadline = deadline_.get()](int socket) {
        httplib::default_socket_options(socket);
        deadline->watch(socket);
    });
    if (options_.stop) options_.stop->attach(deadline_.get());
    http_->set_keep_alive(true);
    // A redirect comes back as an ordinary 3xx answer, which send() reports as an error without
    // trying again, rather than the request going on to another address.
    http_->set_follow_location(false);
    if (url_.scheme == "https") {
        // The documented form over HTTPS: the key and secret as Basic credentials.
        http_->set_basic_auth(credentials_.consumerKey, credentials_.consumerSecret);
    }
    // A sleep given by the caller is kept. Otherwise the wait is left to the stop request when
    // there is one, and to a plain sleep when there is none.
    if (!options_.sleep && options_.stop)
        options_.sleep = [stop = options_.stop](std::chrono::milliseconds wait) { stop->waitFor(wait); };
    if (!options_.sleep)
        options_.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
}

ShopClient::~ShopClient() {
    // Detached first, so that a stop arriving during destruction does not reach a deadline that is
    // going away.
    if (options_.stop) options_.stop->detach(deadline_.get());
    // The client goes before the deadline that watches its sockets.
    http_.reset();
}

// Called for each attempt and not once per request, so over plain HTTP a retry gets a new
// timestamp and nonce; a server may refuse a nonce it has already seen.
std::string ShopClient::pathWithQuery(const std::string& method, const std::string& path,
                                      const QueryParams& params) const {
    if (url_.scheme == "https") return path + encodeQuery(params);
    // Plain HTTP: the secret never travels, the request is signed instead.
    const bool defaultPort = url_.port == 80;
    // The address that is signed must match the one the server rebuilds, and OAuth leaves the
    // default port out: port 80 adds nothing, port 8080 adds ":8080". The query is not part of it,
    // as the parameters are signed separately.
    const std::string base = url_.scheme + "://" + url_.host +
                             (defaultPort ? "" : ":" + std::to_string(url_.port)) + path;
    const auto signedParams =
        oauthSign(method, base, params, credentials_.consumerKey, credentials_.consumerSecret,
                  std::to_string(std::time(nullptr)), randomHex(16));
    return path + encodeQuery(signedParams);
}

ShopReply ShopClient::get(const std::string& route, const QueryParams& params) {
    return send("GET", route, params, nullptr);
}

// The pointer to `body` stays good because send() returns before the caller's function goes away.
ShopReply ShopClient::post(const std::string& route, const std::function<Json(int)>& body) {
    return send("POST", route, {}, &body);
}

// The loop has no end condition of its own: an attempt returns a reply, throws, or falls through
// to the wait at the bottom. `last` turns the failures that could be retried into a throw, so at
// most maxAttempts requests go out, and at least one.
ShopReply ShopClient::send(const std::string& method, const std::string& route,
                           const QueryParams& params, const std::function<Json(int)>* body) {
    const std::string path = url_.basePath + kApiPrefix + route;
    const std::string what = method + " " + route;
    const std::size_t limit = options_.maxAnswerBytes;
    std::chrono::milliseconds backoff = options_.firstBackoff;
    for (int attempt = 1;; ++attempt) {
        // Asked before each attempt, so a stop that came during the wait prevents the next
        // request.
        if (options_.stop && options_.stop->requested())
            throw ShopError(0, ShopError::kStopped,
                            "execução interrompida (" + options_.stop->reason() + ") antes de " + what);
        httplib::Request request;
        request.method = method;
        request.path = pathWithQuery(method, path, params);
        if (body) {
            request.body = (*body)(attempt).dump();
            request.set_header("Content-Type", "application/json; charset=utf-8");
        }
        // The answer is read here, never past its limit (nor a declared
        // length past it read at all).
        std::string answer;
        bool tooLarge = false;
        request.response_handler = [&](const httplib::Response& response) {
            if (!response.has_header("Content-Length")) return true;
            try {
                // Refuses by the declared length before the body is read. A length that cannot be
                // parsed is ignored, since the receiver below counts the bytes anyway.
                tooLarge = std::stoull(response.get_header_value("Content-Length")) > limit;
            } catch (const std::exception&) {
            }
            return !tooLarge;
        };
        request.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
            // Tested before appending, so `answer` never grows past the limit; an answer of
            // exactly the limit is accepted.
            if (answer.size() + n > limit) {
                tooLarge = true;
                return false;
            }
            answer.append(data, n);
            return true;
        };
        // Counts attempts and not calls: a get() answered at its third attempt adds 3.
        ++requests_;
        deadline_->start(RequestDeadline::Clock::now() + std::chrono::seconds(options_.timeoutSeconds));
        httplib::Result result = http_->send(request);
        // Ends the timing before anything below can throw, so the deadline is not left running
        // between requests.
        const RequestDeadline::Ended ended = deadline_->finish();
        const bool last = attempt >= options_.maxAttempts;
        // Comes before the other checks because a cut socket also makes the send fail, which would
        // otherwise pass for a transport error and be tried again.
        if (ended == RequestDeadline::Ended::Cut)
            throw ShopError(0, ShopError::kStopped,
                            "execução interrompida (" +
                                (options_.stop ? options_.stop->reason() : std::string("pedido de parada")) +
                                ") durante " + what);
        // Stopping the read makes the library report a failed request, so this is checked before
        // the result is.
        if (tooLarge) {
            // The same answer again would be as large: no retry.
            throw ShopError(result ? result->status : 0, "",
                            "a loja em " + url_.hostPort() + " devolveu uma resposta maior que o limite de " +
                                sizeText(limit) + " em " + what + " (--max-answer-mib)");
        }
        // A request that ran out of time is a failure even when the library returned a result, as
        // its body may have been cut short. Such a result has no error of its own, so Read stands
        // in for it.
        if (!result || ended == RequestDeadline::Ended::TimedOut) {
            const auto error = result ? httplib::Error::Read : result.error();
            const std::string text =
                ended == RequestDeadline::Ended::TimedOut
                    ? "a loja em " + url_.hostPort() + " não completou a resposta em " +
                          std::to_string(options_.timeoutSeconds) + " s (--timeout) em " + what
                    : transportText(error, *http_, url_) + " em " + what;
            // A bad certificate or handshake will not get better by asking again, so it ends the
            // run at once, unless the time limit was what broke the handshake.
            const bool tls = error == httplib::Error::SSLServerVerification ||
                             error == httplib::Error::SSLConnection ||
                             error == httplib::Error::SSLLoadingCerts;
            // No answer even after the retries: the shop is out of reach,
            // and so is every other request of the run.
            if ((tls && ended != RequestDeadline::Ended::TimedOut) || last)
                throw ShopError(0, ShopError::kTransportRefused, text);
        } else {
            const httplib::Response& response = *result;
            if (response.status >= 200 && response.status < 300) {
                ShopReply reply;
                reply.status = response.status;
                reply.total = headerNumber(response, "X-WP-Total");
                reply.totalPages = headerNumber(response, "X-WP-TotalPages");
                reply.date = response.get_header_value("Date");
                try {
                    auto decoded = http::parseOutsideJson(answer);
                    reply.body = std::move(decoded.value);
                    for (auto& d : decoded.dropped) reply.dropped.push_back({std::move(d.id), std::move(d.why)});
                } catch (const http::CodecError& e) {
                    // Not retried, and thrown with the 2xx status and no code, so it is not fatal
                    // to the rest of the run.
                    throw ShopError(response.status, "",
                                    "a loja devolveu uma resposta que não é JSON aceito em " + what + ": " +
                                        e.what());
                }
                return reply;
            }
            if (!retryable(response.status) || last) throw errorFrom(response.status, answer, what);
            // The shop's wish replaces the current back-off but never exceeds maxBackoff, and the
            // doubling goes on from it: a Retry-After of 10 waits 10 s, then 20 s if the next
            // answer has none.
            if (const auto wait = retryAfter(response)) backoff = std::min(*wait, options_.maxBackoff);
        }
        // With the defaults and no Retry-After, the waits after attempts 1 to 4 are 1, 2, 4 and 8
        // s; the fifth failure throws.
        options_.sleep(backoff);
        backoff = std::min(backoff * 2, options_.maxBackoff);
    }
}

}  // namespace pedweb::sync
