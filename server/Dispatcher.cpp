#include "Dispatcher.h"

#include <chrono>
#include <optional>

#include "ErrorMapping.h"
#include "MethodError.h"
#include "MethodTable.h"
#include "adapters/http/QuotedName.h"
#include "protocol/RemoteObject.h"

namespace pedweb::server {
namespace {

// The packet's pieces as the read writes them, sent on the stream behind
// the reply's head once they pass a threshold: a reply shorter than that
// goes whole, in one write with its length, as every other reply.
class StreamedPacket final : public http::PieceOutlet {
  public:
    // Below this a reply is written whole before it is sent: streaming it
    // would only split one write into several.
    static constexpr std::size_t kStreamFrom = 256u << 10;

    StreamedPacket(ReplyStream& stream, std::string head) : stream_(stream) {
        held_.push_back(std::move(head));
    }

    void take(std::string piece) override {
        tookAny_ = true;
        heldBytes_ += piece.size();
        held_.push_back(std::move(piece));
        if (!stream_.started() && heldBytes_ < kStreamFrom) return;
        heldBytes_ = 0;
        stream_.send(std::exchange(held_, {}));
    }

    // Whether the read handed any piece over (else the reply is its own).
    bool tookAny() const { return tookAny_; }

    // The packet's last pieces and the end of the envelope, after what is
    // held. When nothing was sent yet, the whole reply is given back instead.
    http::JsonText finish(http::JsonText rest) {
        if (!stream_.started()) {
            http::JsonText whole;
            for (auto& piece : held_) whole.append(std::move(piece));
            whole.append(std::move(rest));
            whole.append(http::successTail());
            return whole;
        }
        for (const auto& piece : rest.pieces()) held_.push_back(piece);
        held_.push_back(http::successTail());
        stream_.send(std::exchange(held_, {}));
        stream_.finish();
        return {};
    }

  private:
    ReplyStream& stream_;
    std::vector<std::string> held_;  // the head, then pieces not sent yet
    std::size_t heldBytes_ = 0;
    bool tookAny_ = false;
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
                "O método " + http::quotedName(method) + " não existe no servidor de aplicação.");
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
                                  const std::string& requestId, ReplyStream* stream,
                                  const std::string& caller) {
    const auto started = std::chrono::steady_clock::now();
    const GaugeHold inFlight(metrics_ ? &metrics_->callsInFlight : nullptr);
    LogEntry entry{peer, c.method, c.id, {}, 0, 0, {}, requestId, caller};
    if (log_.enabled()) {
        auto described = RequestLog::describeParams(c.params, RequestLog::kMaxLine);
        entry.params = std::move(described.text);
        entry.paramsLeftOut = described.leftOut;
    }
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
    // A read that handed pieces over: the rest follows them (or, when none
    // was sent yet, they make the whole reply); when the call failed after
    // the first was sent, the reply is cut where it stands.
    std::optional<http::JsonText> whole;
    if (streamed && streamed->tookAny()) {
        auto* result = std::get_if<http::RpcResult>(&outcome);
        if (result && result->packetJson) {
            try {
                whole = streamed->finish(std::move(*result->packetJson));
            } catch (...) {
                outcome = toFailure(std::current_exception(), entry.detail);
                whole.reset();
                if (stream->started()) stream->abort();
            }
        } else if (stream->started()) {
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
    if (whole && !failure) return std::move(*whole);
    // Notifications get no reply, except a request too broken to tell.
    if (c.id.empty() && !(failure && failure->code == http::rpc::kInvalidRequest)) return {};
    const std::string id = c.id.empty() ? "null" : c.id;
    if (failure) return http::encodeFailure(id, *failure);
    try {
        return http::encodeSuccess(id, std::move(std::get<http::RpcResult>(outcome)));
    } catch (...) {
        std::string cause;
        const auto unwritable = toFailure(std::current_exception(), cause);
        log_.record({peer, c.method, c.id, {}, unwritable.code, 0, cause, requestId, caller});
        return http::encodeFailure(id, unwritable);
    }
}

http::JsonText Dispatcher::handle(std::string_view body, bool knownObject, const std::string& peer,
                                  ReplyStream* stream, const std::string& caller) {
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
                     requestId,
                     caller});
        if (metrics_) metrics_->recordCall({}, parsed.failure->code, 0);
        return http::encodeFailure("null", *parsed.failure);
    }
    if (!parsed.batch)
        return answer(parsed.calls.front(), knownObject, peer, requestId, stream, caller);
    std::vector<http::JsonText> replies;
    for (const auto& c : parsed.calls) {
        http::JsonText reply = answer(c, knownObject, peer, requestId, nullptr, caller);
        if (!reply.empty()) replies.push_back(std::move(reply));
    }
    return http::joinBatch(std::move(replies));
}

}  // namespace pedweb::server
