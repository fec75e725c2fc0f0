#include "Dispatcher.h"

#include <chrono>
#include <optional>

#include "ErrorMapping.h"
#include "MethodError.h"
#include "MethodTable.h"
#include "protocol/RemoteObject.h"

namespace pedweb::server {
namespace {

// The packet's pieces as the read writes them, sent on the stream behind
// the reply's head once the first is full.
class StreamedPacket : public http::PieceOutlet {
  public:
    StreamedPacket(ReplyStream& stream, std::string head) : stream_(stream), head_(std::move(head)) {}

    void take(std::string piece) override {
        if (!stream_.started()) stream_.send(std::move(head_));
        stream_.send(std::move(piece));
    }

    // The packet's last pieces and the end of the envelope.
    void finish(http::JsonText rest) {
        for (const auto& piece : rest.pieces()) stream_.send(piece);
        stream_.send(http::successTail());
        stream_.finish();
    }

  private:
    ReplyStream& stream_;
    std::string head_;
};

}  // namespace

std::variant<http::RpcResult, http::RpcFailure> Dispatcher::call(std::string_view method,
                                                                 const Params& params,
                                                                 std::string* detail,
                                                                 http::PieceOutlet* reply) {
    std::string cause;
    try {
        const MethodHandler* entry = findMethod(method);
        if (!entry) {
            throw MethodError(
                http::rpc::kMethodNotFound,
                "O método " + std::string(method) + " não existe no servidor de aplicação.");
        }
        checkArguments(entry->method, params);
        auto lease = pool_.acquire();
        try {
            MethodContext ctx{*lease, secrets_, data::DateTime::now(), reply};
            return entry->handler(ctx, Args(entry->method, params));
        } catch (const sql::SqlError& e) {
            if (e.kind() == sql::SqlError::Kind::Unavailable) lease.discard();
            throw;
        }
    } catch (...) {
        auto failure = toFailure(std::current_exception(), cause);
        if (detail) *detail = std::move(cause);
        return failure;
    }
}

http::JsonText Dispatcher::answer(const http::RpcCall& c, bool knownObject, const std::string& peer,
                                  const std::string& requestId, ReplyStream* stream) {
    const auto started = std::chrono::steady_clock::now();
    const GaugeHold inFlight(metrics_ ? &metrics_->callsInFlight : nullptr);
    LogEntry entry{peer, c.method, c.id, log_.enabled() ? RequestLog::describeParams(c.params) : "",
                   0,    0,        {},   requestId};
    std::variant<http::RpcResult, http::RpcFailure> outcome;
    // Only a call that is answered can stream its packet.
    std::optional<StreamedPacket> streamed;
    if (stream && !c.id.empty() && !c.invalid && knownObject)
        streamed.emplace(*stream, http::successHead(c.id));
    if (c.invalid) {
        outcome = *c.invalid;
    } else if (!knownObject) {
        outcome = http::RpcFailure{http::rpc::kUnknownServerObject,
                                   "Objeto de servidor desconhecido: este servidor atende " +
                                       std::string(protocol::kServerName) + ".",
                                   {}};
    } else {
        outcome = call(c.method, c.params, &entry.detail, streamed ? &*streamed : nullptr);
    }
    if (streamed && stream->started()) {
        // Part of the packet is on its way: the rest follows, or the
        // reply is cut where it stands.
        if (auto* result = std::get_if<http::RpcResult>(&outcome); result && result->packetJson) {
            try {
                streamed->finish(std::move(*result->packetJson));
            } catch (...) {
                outcome = toFailure(std::current_exception(), entry.detail);
                stream->abort();
            }
        } else {
            stream->abort();
        }
    }
    entry.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    const auto* failure = std::get_if<http::RpcFailure>(&outcome);
    entry.code = failure ? failure->code : 0;
    log_.record(entry);
    if (metrics_) metrics_->recordCall(c.method, entry.code, entry.milliseconds / 1000);
    if (streamed && stream->started()) return {};
    // Notifications get no reply, except a request too broken to tell.
    if (c.id.empty() && !(failure && failure->code == http::rpc::kInvalidRequest)) return {};
    const std::string id = c.id.empty() ? "null" : c.id;
    if (failure) return http::encodeFailure(id, *failure);
    try {
        return http::encodeSuccess(id, std::move(std::get<http::RpcResult>(outcome)));
    } catch (...) {
        std::string cause;
        const auto unwritable = toFailure(std::current_exception(), cause);
        log_.record({peer, c.method, c.id, {}, unwritable.code, 0, cause, requestId});
        return http::encodeFailure(id, unwritable);
    }
}

http::JsonText Dispatcher::handle(std::string_view body, bool knownObject, const std::string& peer,
                                  ReplyStream* stream) {
    // One id per request, shared by the calls of a batch, to find its lines.
    const std::string requestId = RequestLog::newRequestId();
    const http::RpcBody parsed = http::parseRequestBody(body);
    if (parsed.failure) {
        log_.record({peer,
                     {},
                     {},
                     "(" + std::to_string(body.size()) + " bytes)",
                     parsed.failure->code,
                     0,
                     {},
                     requestId});
        if (metrics_) metrics_->recordCall({}, parsed.failure->code, 0);
        return http::encodeFailure("null", *parsed.failure);
    }
    if (!parsed.batch) return answer(parsed.calls.front(), knownObject, peer, requestId, stream);
    std::vector<http::JsonText> replies;
    for (const auto& c : parsed.calls) {
        http::JsonText reply = answer(c, knownObject, peer, requestId);
        if (!reply.empty()) replies.push_back(std::move(reply));
    }
    return http::joinBatch(std::move(replies));
}

}  // namespace pedweb::server
