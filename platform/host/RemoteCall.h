#pragma once
// Late-bound calls to the application server's remote object: a method
// name, positional arguments and one reply.
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/DataPacket.h"
#include "data/Errors.h"

namespace pedweb::host {

// An argument: a value (texts exactly as the fields hold them) or a delta.
using RemoteArg = std::variant<data::Value, data::Delta>;

// A command's named counts, in the order the server gave them.
using ReplyCounts = std::vector<std::pair<std::string, long long>>;

// The reply as the transport brings it. A failed reply carries the server's
// message, complete for the user.
struct ServerReply {
    bool ok = false;
    int code = 0;
    std::string message;
    std::optional<data::DataPacket> packet;
    std::optional<long long> applied;
    ReplyCounts counts;
};

// A command's named count; nullopt when the reply does not carry it.
std::optional<long long> replyCount(const ReplyCounts& counts, std::string_view name);

// A call that went out whole and got no whole answer: none came before the
// deadline, the connection was closed first, or the reply was cut short.
// The server may have carried the call out, or not. `silence` says what
// happened; the user's text adds what it means for a change or a read.
class UnansweredCall : public UserError {
public:
    UnansweredCall(const std::string& silence, bool change);
    const std::string& silence() const { return silence_; }
    bool change() const { return change_; }

private:
    std::string silence_;
    bool change_;
};

// One connection's way to the server (HTTP in the product, fakes in tests).
// A reply the server gives, failed or not, is returned; a failure to reach
// the server throws UserError, and a call left unanswered UnansweredCall.
class RemoteTransport {
public:
    virtual ~RemoteTransport() = default;
    virtual ServerReply call(const std::string& method, const std::vector<RemoteArg>& args) = 0;
};

struct ConnectionTarget {
    std::string host;
    int port = 0;
    std::string serverName;
    std::string serverGuid;
};

// Opens transports; the host application installs the HTTP one.
using TransportFactory = std::function<std::unique_ptr<RemoteTransport>(const ConnectionTarget&)>;

// The data packet of a successful reply, an empty packet when it carries
// none; on a failed reply it tells the user and aborts, as RaiseUserError
// does. The flag and the number are the callers' constants (true, 0).
data::DataPacket CheckServerResult(const ServerReply& reply, bool raise = true, int context = 0);
// The same for a reply that is not kept: its packet is moved out, not copied.
data::DataPacket CheckServerResult(ServerReply&& reply, bool raise = true, int context = 0);

}  // namespace pedweb::host
