#pragma once
// JSON-RPC 2.0 over HTTP/1.1 to the application server: one kept-alive
// connection, the remote object's name and GUID in every request's headers.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "JsonRpc.h"
#include "data/Errors.h"

namespace pedweb::http {

// A call's deadline unless the settings give another: long enough for the
// largest list the screens read, short enough that a desk facing a server
// that stopped answering hears of it soon.
inline constexpr std::chrono::milliseconds kDefaultReadTimeout{30000};

struct RpcClientOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string serverName;  // X-Server-Name
    std::string serverGuid;  // X-Server-GUID
    std::chrono::milliseconds connectTimeout{5000};
    // How long a call waits for its reply (the host's app_server_timeout).
    std::chrono::milliseconds readTimeout{kDefaultReadTimeout};
    std::string token;  // sent as "Authorization: Bearer"; empty: none
    // A read's rows arrive packed (DataPacket::packedRows), for a data set
    // to take over as they are.
    bool packRows = false;
    // https: the server's certificate and name are verified against the
    // system's authorities plus those in `caFile` ("" for none).
    bool tls = false;
    std::string caFile;
};

// The server refused the call; what() is its message for the user.
class RpcError : public UserError {
  public:
    RpcError(int code, const std::string& message, std::string dataJson = {})
        : UserError(message), code_(code), dataJson_(std::move(dataJson)) {}
    int code() const { return code_; }
    const std::string& dataJson() const { return dataJson_; }

  private:
    int code_;
    std::string dataJson_;
};

// The server could not be reached or answered outside the protocol.
class TransportError : public UserError {
  public:
    using UserError::UserError;
};

// The request went out whole and no reply came back (the server was
// killed, hung past the deadline or closed the connection): the server may
// have carried the call out, or not.
class NoReplyError : public TransportError {
  public:
    using TransportError::TransportError;
};

// The reply began and was cut before its end (the server stopped a long
// read it had started sending, or the link broke): nothing of it is given
// back, and a change it answered may have been carried out.
class ReplyCutError : public TransportError {
  public:
    using TransportError::TransportError;
};

class RpcClient {
  public:
    explicit RpcClient(RpcClientOptions options);
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // Calls a method with positional arguments; the result, or RpcError /
    // TransportError.
    RpcResult call(std::string_view method, const std::vector<RpcParam>& params);
    // Drops the kept-alive connection; the next call opens a new one.
    void close();

    const RpcClientOptions& options() const { return options_; }

  private:
    struct Impl;
    RpcClientOptions options_;
    std::unique_ptr<Impl> impl_;
    std::int64_t nextId_ = 1;
};

}  // namespace pedweb::http
