/*
 * Opens and closes the connection to the application server, passes calls through its transport
 * and turns failed replies into user errors. Having a transport is what counts as connected; the
 * services used to open it are kept beside it so that calls are logged in that same front end. A
 * failed reply is returned by the call as it is, and only CheckServerResult raises it.
 */
#include "ServerConnection.h"

#include "HostServices.h"
#include "data/Errors.h"

namespace pedweb::host {

void TServerConnection::setConnected(bool on) {
    if (on == connected()) return;
    if (!on) {
        transport_.reset();
        services_ = nullptr;
        return;
    }
    open(host::services());
}

void TServerConnection::open(HostServices& services) {
    if (connected()) return;
    // Has to run before the checks below, since the handler may be what fills in Host and Port.
    if (BeforeConnect) BeforeConnect(*this);
    const TransportFactory& transports = services.transports();
    if (!transports)
        throw UserError("O servidor de aplicação não está configurado neste computador.");
    if (Host.empty() || Port <= 0)
        throw UserError("Endereço do servidor de aplicação inválido: '" + Host + ":" +
                        std::to_string(Port) + "'.");
    transport_ = transports({Host, Port, ServerName, ServerGUID});
    // Set only after the transport was made, so a factory that throws leaves the connection
    // closed.
    services_ = &services;
}

ServerReply TServerConnection::call(const std::string& method, const std::vector<RemoteArg>& args) {
    if (!transport_)
        throw UserError("Não há conexão com o servidor de aplicação para chamar " + method + ".");
    FrontEnd* fe = services_ ? &services_->frontEnd() : nullptr;
    try {
        ServerReply reply = transport_->call(method, args);
        // Notes the server's own verdict: a reply with ok false is logged as failed but still
        // returned.
        if (fe) fe->noteCall(method, args, reply.ok);
        return reply;
    } catch (...) {
        // A call that throws is logged as failed too, then the same exception goes on with its
        // type kept, UnansweredCall included.
        if (fe) fe->noteCall(method, args, false);
        throw;
    }
}

// The pointer leads into the map: a later noteLoad for the same data set changes what it shows.
// Closing the connection does not clear these entries.
const TServerConnection::LoadedBy* TServerConnection::lastLoad(const std::string& dataSet) const {
    const auto found = loads_.find(dataSet);
    return found == loads_.end() ? nullptr : &found->second;
}

// The base is built first, so its text uses the parameter, not silence_, which does not exist yet.
UnansweredCall::UnansweredCall(const std::string& silence, bool change)
    : UserError(change ? silence +
                             " A alteração pode ou não ter sido gravada no servidor: consulte o "
                             "registro de novo antes de repeti-la."
                       : silence),
      silence_(silence),
      change_(change) {}

namespace {

void refuseFailed(const ServerReply& reply) {
    if (!reply.ok) {
        std::string text = reply.message.empty()
                               ? "O servidor de aplicação recusou a operação (código " +
                                     std::to_string(reply.code) + ")."
                               : reply.message;
        throw UserError(text);
    }
}

}  // namespace

// An absent count gives nullopt, so callers can tell it from a count of zero.
std::optional<long long> replyCount(const ReplyCounts& counts, std::string_view name) {
    for (const auto& [named, count] : counts)
        if (named == name) return count;
    return std::nullopt;
}

// The failure check comes before the packet is looked at, so an empty packet from here means
// success without data. The raise flag is ignored: a failed reply throws either way.
data::DataPacket CheckServerResult(const ServerReply& reply, bool /*raise*/, int /*context*/) {
    refuseFailed(reply);
    return reply.packet.value_or(data::DataPacket{});
}

data::DataPacket CheckServerResult(ServerReply&& reply, bool /*raise*/, int /*context*/) {
    refuseFailed(reply);
    return reply.packet ? std::move(*reply.packet) : data::DataPacket{};
}

}  // namespace pedweb::host
