#pragma once
// JSON-RPC dispatch: parses a request body, runs each call through the
// method table on a borrowed store connection, maps failures and logs.
#include <string>
#include <string_view>
#include <variant>

#include "MethodContext.h"
#include "Metrics.h"
#include "ReplyStream.h"
#include "RequestLog.h"
#include "store/ConnectionPool.h"

namespace pedweb::server {

class Dispatcher {
  public:
    Dispatcher(store::ConnectionPool& pool, const store::SecretBox& secrets, RequestLog& log,
               Metrics* metrics = nullptr)
        : pool_(pool), secrets_(secrets), log_(log), metrics_(metrics) {}

    // Answers a POST /rpc body; "" when every call was a notification.
    // `knownObject` is false when the request named another remote object.
    // The reply is in the pieces it was written in (a read's packet is never
    // copied into its envelope).
    // With a stream, a single call's long packet is sent through it while it
    // is written; the reply returned is then empty and the stream finished
    // (or aborted when the call failed after its first piece).
    // `caller` is the name of the token the request came with, for the log.
    http::JsonText handle(std::string_view body, bool knownObject, const std::string& peer = {},
                          ReplyStream* stream = nullptr, const std::string& caller = {});

    // One call as it would run over the wire.
    std::variant<http::RpcResult, http::RpcFailure> call(std::string_view method,
                                                         const Params& params,
                                                         std::string* detail = nullptr,
                                                         http::PieceOutlet* reply = nullptr);

  private:
    http::JsonText answer(const http::RpcCall& call, bool knownObject, const std::string& peer,
                          const std::string& requestId, ReplyStream* stream = nullptr,
                          const std::string& caller = {});

    store::ConnectionPool& pool_;
    const store::SecretBox& secrets_;
    RequestLog& log_;
    Metrics* metrics_;
};

}  // namespace pedweb::server
