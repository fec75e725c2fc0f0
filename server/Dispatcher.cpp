#include "Dispatcher.h"

#include <chrono>

#include "ErrorMapping.h"
#include "MethodError.h"
#include "MethodTable.h"
#include "adapters/http/QuotedName.h"
#include "protocol/RemoteObject.h"

namespace pedweb::server {

std::variant<http::RpcResult, http::RpcFailure> Dispatcher::call(std::string_view method,
                                                                 const Params& params,
                                                                 std::string* detail) {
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
            MethodContext ctx{*lease, secrets_, data::DateTime::now()};
            return entry->handler(ctx, params);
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
                               const std::string& requestId, const std::string& caller) {
    const auto started = std::chrono::steady_clock::now();
    const GaugeHold inFlight(metrics_ ? &metrics_->callsInFlight : nullptr);
    LogEntry entry{peer, c.method, c.id, log_.enabled() ? RequestLog::describeParams(c.params) : "",
                   0,    0,        {},   requestId, caller};
    std::variant<http::RpcResult, http::RpcFailure> outcome;
    if (c.invalid) {
        outcome = *c.invalid;
    } else if (!knownObject) {
        outcome = http::RpcFailure{http::rpc::kUnknownServerObject,
                                   "Objeto de servidor desconhecido: este servidor atende " +
                                       std::string(protocol::kServerName) + ".",
                                   {}};
    } else {
        outcome = call(c.method, c.params, &entry.detail);
    }
    entry.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    const auto* failure = std::get_if<http::RpcFailure>(&outcome);
    entry.code = failure ? failure->code : 0;
    log_.record(entry);
    if (metrics_) metrics_->recordCall(c.method, entry.code, entry.milliseconds / 1000);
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
                                  const std::string& caller) {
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
    if (!parsed.batch) return answer(parsed.calls.front(), knownObject, peer, requestId, caller);
    std::vector<http::JsonText> replies;
    for (const auto& c : parsed.calls) {
        http::JsonText reply = answer(c, knownObject, peer, requestId, caller);
        if (!reply.empty()) replies.push_back(std::move(reply));
    }
    return http::joinBatch(std::move(replies));
}

}  // namespace pedweb::server
