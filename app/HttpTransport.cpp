#include "HttpTransport.h"

#include <algorithm>
#include <mutex>

#include "adapters/http/RpcClient.h"

namespace pedweb::hostapp {

namespace {

bool carriesChange(const std::vector<host::RemoteArg>& args) {
    return std::any_of(args.begin(), args.end(), [](const host::RemoteArg& a) {
        return std::holds_alternative<data::Delta>(a);
    });
}

class HttpTransport : public host::RemoteTransport {
public:
    HttpTransport(http::RpcClientOptions options,
                  std::function<void(const std::function<void()>&)> runWaiting)
        : client_(std::move(options)), runWaiting_(std::move(runWaiting)) {}

    host::ServerReply call(const std::string& method,
                           const std::vector<host::RemoteArg>& args) override {
        std::vector<http::RpcParam> params(args.begin(), args.end());
        host::ServerReply reply;
        try {
            http::RpcResult result = send(method, params);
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
            throw host::UnansweredCall(e.what(), carriesChange(args));
        } catch (const http::ReplyCutError& e) {
            // The same for a reply cut short: the server had begun to answer,
            // so a change was most likely carried out, but its word was lost.
            const bool change = carriesChange(args);
            throw host::UnansweredCall(
                change ? std::string(e.what()) : std::string(e.what()) + " Nada dela foi carregado.",
                change);
        }
        return reply;  // TransportError (server unreachable) propagates
    }

private:
    // One call at a time on the connection: a call made while another
    // waits (from the window's own loop) goes out after it.
    http::RpcResult send(const std::string& method, const std::vector<http::RpcParam>& params) {
        if (!runWaiting_) return client_.call(method, params);
        http::RpcResult result;
        runWaiting_([&] {
            const std::lock_guard<std::mutex> one(calling_);
            result = client_.call(method, params);
        });
        return result;
    }

    http::RpcClient client_;
    std::function<void(const std::function<void()>&)> runWaiting_;
    std::mutex calling_;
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
    return std::make_unique<HttpTransport>(std::move(options), link.runWaiting);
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
