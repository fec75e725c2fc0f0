#include "RpcClient.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "ArrivingReply.h"
#include "JsonCodec.h"
#include "VerifyingClient.h"

namespace pedweb::http {
namespace {

std::string describe(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection:
            return "conexão recusada";
        case httplib::Error::ConnectionTimeout:
            return "tempo de conexão esgotado";
        case httplib::Error::Read:
            return "conexão encerrada sem resposta";
        case httplib::Error::Write:
            return "falha ao enviar a requisição";
        default:
            return httplib::to_string(error);
    }
}

template <class Duration>
std::pair<time_t, time_t> split(Duration d) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    return {static_cast<time_t>(us / 1000000), static_cast<time_t>(us % 1000000)};
}

// The reply's length is the peer's word, so what is set aside on it before
// the bytes arrive is bounded.
constexpr std::uint64_t kMostReservedAtOnce = 256u << 20;

bool isChunked(const httplib::Response& head) {
    std::string coding = head.get_header_value("Transfer-Encoding");
    std::transform(coding.begin(), coding.end(), coding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return coding.find("chunked") != std::string::npos;
}

// How long the question "does this port speak TLS?" may take after a
// plain call failed.
constexpr std::chrono::milliseconds kTlsProbeTime{2000};

WebAddress addressOf(const RpcClientOptions& o) {
    return {o.tls ? "https" : "http", o.host, o.port, ""};
}

}  // namespace

struct RpcClient::Impl {
    explicit Impl(const RpcClientOptions& o)
        : address(addressOf(o)), owned(openVerifyingClient(address, o.caFile)), client(*owned) {
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        // Packets are read on loopback or a LAN: compressing them costs more
        // than it saves, so the server is not offered any encoding.
        client.set_decompress(false);
        const auto [cs, cus] = split(o.connectTimeout);
        client.set_connection_timeout(cs, cus);
        const auto [rs, rus] = split(o.readTimeout);
        client.set_read_timeout(rs, rus);
        client.set_write_timeout(rs, rus);
        if (!o.serverName.empty()) headers.emplace("X-Server-Name", o.serverName);
        if (!o.serverGuid.empty()) headers.emplace("X-Server-GUID", o.serverGuid);
        if (!o.token.empty()) headers.emplace("Authorization", "Bearer " + o.token);
    }
    WebAddress address;
    std::unique_ptr<httplib::Client> owned;
    httplib::Client& client;
    httplib::Headers headers;
};

RpcClient::RpcClient(RpcClientOptions options) : options_(std::move(options)) {
    try {
        impl_ = std::make_unique<Impl>(options_);
    } catch (const std::runtime_error& e) {
        throw TransportError(std::string("Servidor de aplicação: ") + e.what() + ".");
    }
}

RpcClient::~RpcClient() = default;

RpcResult RpcClient::call(std::string_view method, const std::vector<RpcParam>& params) {
    const std::int64_t id = nextId_++;
    std::string body;
    try {
        body = encodeRequest(id, method, params);
    } catch (const CodecError& e) {
        throw UserError("Não foi possível enviar " + std::string(method) + ": " + e.what());
    }
    httplib::Request request;
    request.method = "POST";
    request.path = "/rpc";
    request.headers = impl_->headers;
    request.headers.emplace("Content-Type", "application/json; charset=utf-8");
    request.body = std::move(body);
    // A reply sent in chunks is a long read the server writes as it steps:
    // it is decoded while it arrives. Any other is read into a buffer sized
    // from its length at once (a large packet would otherwise be copied each
    // time the buffer grew) and decoded after its last byte.
    std::optional<ArrivingReply> arriving;
    request.response_handler = [&arriving, packRows = options_.packRows](
                                   const httplib::Response& head) {
        if (head.status == 200 && isChunked(head)) arriving.emplace(packRows);
        return true;
    };
    std::string replyBody;
    bool replyBegan = false;
    request.content_receiver = [&replyBody, &replyBegan, &arriving](
                                   const char* data, std::size_t size, std::uint64_t offset,
                                   std::uint64_t total) {
        replyBegan = true;
        if (arriving) {
            arriving->take({data, size});
            return true;
        }
        if (offset == 0 && total > 0)
            replyBody.reserve(static_cast<std::size_t>(std::min(total, kMostReservedAtOnce)));
        replyBody.append(data, size);
        return true;
    };
    httplib::Response reply;
    auto error = httplib::Error::Success;
    const auto started = std::chrono::steady_clock::now();
    const bool sent = impl_->client.send(request, reply, error);
    const std::string where = impl_->address.hostPort();
    if (!sent && replyBegan) {
        throw ReplyCutError("A resposta do servidor de aplicação em " + where +
                            " foi interrompida antes do fim.");
    }
    if (!sent) {
        const std::string origin = impl_->address.origin();
        if (const auto tls = tlsFailureText(error, impl_->client, impl_->address))
            throw TransportError("Não foi possível comunicar com o servidor de aplicação em " +
                                 origin + " (" + *tls + ").");
        // A TLS server closes a plain connection without a word, as a server
        // killed mid-call does: asking the port for TLS tells them apart.
        // Past the deadline there is nothing to tell: the server is silent.
        const bool timedOut = error == httplib::Error::Read &&
                              std::chrono::steady_clock::now() - started >= options_.readTimeout;
        const bool writeOrRead = error == httplib::Error::Read || error == httplib::Error::Write;
        if (!options_.tls && writeOrRead && !timedOut &&
            speaksTls(options_.host, options_.port, std::min(options_.connectTimeout, kTlsProbeTime)))
            throw TransportError("Não foi possível comunicar com o servidor de aplicação em " +
                                 origin + " (" + describe(error) +
                                 "; o servidor usa TLS: configure https://" + where + ").");
        if (error == httplib::Error::Read) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(options_.readTimeout).count();
            throw NoReplyError(
                "O servidor de aplicação em " + origin + " não respondeu" +
                (timedOut ? " em " + std::to_string(seconds) + " s"
                          : ": a conexão foi encerrada antes da resposta") +
                ".");
        }
        throw TransportError("Não foi possível comunicar com o servidor de aplicação em " +
                             origin + " (" + describe(error) + ").");
    }
    if (reply.status != 200) {
        throw TransportError("O servidor de aplicação em " + where +
                             " recusou a requisição (HTTP " + std::to_string(reply.status) + ").");
    }
    RpcResponse response;
    try {
        response = arriving ? arriving->finish() : decodeResponse(replyBody, options_.packRows);
    } catch (const CodecError& e) {
        throw TransportError(e.what());
    }
    if (response.id != std::to_string(id)) {
        throw TransportError("A resposta do servidor de aplicação não corresponde à requisição.");
    }
    if (auto* failure = std::get_if<RpcFailure>(&response.outcome)) {
        throw RpcError(failure->code, failure->message, std::move(failure->dataJson));
    }
    return std::move(std::get<RpcResult>(response.outcome));
}

void RpcClient::close() {
    impl_->client.stop();
}

}  // namespace pedweb::http
