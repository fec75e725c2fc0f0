#include "ServerConnection.h"

#include "Application.h"
#include "data/Errors.h"

namespace pedweb::host {

void TServerConnection::setConnected(bool on) {
    if (on == connected()) return;
    if (!on) {
        transport_.reset();
        return;
    }
    if (BeforeConnect) BeforeConnect(*this);
    Application& app = Application::current();
    if (!app.transportFactory)
        throw UserError("O servidor de aplicação não está configurado neste computador.");
    if (Host.empty() || Port <= 0)
        throw UserError("Endereço do servidor de aplicação inválido: '" + Host + ":" +
                        std::to_string(Port) + "'.");
    transport_ = app.transportFactory({Host, Port, ServerName, ServerGUID});
}

ServerReply TServerConnection::call(const std::string& method, const std::vector<RemoteArg>& args) {
    if (!transport_)
        throw UserError("Não há conexão com o servidor de aplicação para chamar " + method + ".");
    FrontEnd* fe = Application::running() ? &Application::current().frontEnd() : nullptr;
    try {
        ServerReply reply = transport_->call(method, args);
        if (fe) fe->noteCall(method, args, reply.ok);
        return reply;
    } catch (...) {
        if (fe) fe->noteCall(method, args, false);
        throw;
    }
}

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

data::DataPacket CheckServerResult(const ServerReply& reply, bool /*raise*/, int /*context*/) {
    refuseFailed(reply);
    return reply.packet.value_or(data::DataPacket{});
}

data::DataPacket CheckServerResult(ServerReply&& reply, bool /*raise*/, int /*context*/) {
    refuseFailed(reply);
    return reply.packet ? std::move(*reply.packet) : data::DataPacket{};
}

}  // namespace pedweb::host
