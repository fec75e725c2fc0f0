#include "HttpTransport.h"

#include <algorithm>

#include "adapters/http/RpcClient.h"

namespace pedweb::hostapp {

namespace {

class HttpTransport : public host::RemoteTransport {
public:
    explicit HttpTransport(http::RpcClientOptions options) : client_(std::move(options)) {}

    host::ServerReply call(const std::string& method,
                           const std::vector<host::RemoteArg>& args) override {
        std::vector<http::RpcParam> params(args.begin(), args.end());
        host::ServerReply reply;
        try {
            http::RpcResult result = client_.call(method, params);
            reply.ok = true;
            reply.packet = std::move(result.packet);
            reply.applied = result.applied;
            reply.counts.assign(result.counts.begin(), result.counts.end());
        } catch (const http::RpcError& e) {
            // The server's refusal is a reply; the check tells the user.
            reply.ok = false;
            reply.code = e.code();
            reply.message = e.what();
        } catch (const http::NoReplyError& e) {
            // A change sent and never answered may be in the store or not:
            // the user must not take the old values on the screen as the
            // server's word.
            if (std::any_of(args.begin(), args.end(), [](const host::RemoteArg& a) {
                    return std::holds_alternative<data::Delta>(a);
                }))
                throw http::NoReplyError(std::string(e.what()) +
                                         " A alteração pode ou não ter sido gravada no servidor: "
                                         "consulte o registro de novo antes de repeti-la.");
            throw;
        }
        return reply;  // TransportError (server unreachable) propagates
    }

private:
    http::RpcClient client_;
};

}  // namespace

std::unique_ptr<host::RemoteTransport> openHttpTransport(const host::ConnectionTarget& target,
                                                         const AppServerLink& link) {
    http::RpcClientOptions options;
    options.host = target.host;
    options.port = target.port;
    options.serverName = target.serverName;
    options.serverGuid = target.serverGuid;
    options.token = link.token;
    options.tls = link.tls;
    options.caFile = link.caFile;
    options.readTimeout = link.timeout;
    // Rows go into the screens' data sets, which take them packed.
    options.packRows = true;
    return std::make_unique<HttpTransport>(std::move(options));
}

host::TransportFactory httpTransportFactory(AppServerLink link) {
    return [link = std::move(link)](const host::ConnectionTarget& target) {
        return openHttpTransport(target, link);
    };
}

host::TransportFactory httpTransportFactory(std::string token) {
    AppServerLink link;
    link.token = std::move(token);
    return httpTransportFactory(std::move(link));
}

}  // namespace pedweb::hostapp
