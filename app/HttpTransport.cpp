#include "HttpTransport.h"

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
        } catch (const http::RpcError& e) {
            // The server's refusal is a reply; the check tells the user.
            reply.ok = false;
            reply.code = e.code();
            reply.message = e.what();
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
    return httpTransportFactory(AppServerLink{std::move(token), false, {}});
}

}  // namespace pedweb::hostapp
