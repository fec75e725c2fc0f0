#include "RemoteProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "data/Errors.h"
#include "host/HostServices.h"
#include "host/Services.h"

namespace pedweb::frame {
namespace {

bool fits(const protocol::Argument& argument, const RemoteArg& arg) {
    if (argument.kind == protocol::ArgKind::Delta) return std::holds_alternative<data::Delta>(arg);
    const auto* value = std::get_if<data::Value>(&arg);
    return value && (std::holds_alternative<std::string>(*value) || data::isNull(*value));
}

host::ServerReply callChecked(host::TServerConnection& connection,
                              const protocol::Method& method, const std::vector<RemoteArg>& args) {
    checkCall(method, args);
    return connection.call(std::string(method.name), args);
}

// A new read that had to wait this long found the server stalled (stopped,
// or swamped): the change it left unanswered may have been waiting in it too,
// and a server that resumes may answer the read before it carries out the
// change. The change is then given a moment to land and the list read once
// more.
constexpr std::chrono::milliseconds kStalledRead{1000};
constexpr std::chrono::milliseconds kLandingTime{500};

data::DataPacket readBy(host::TServerConnection& connection,
                        const host::TServerConnection::LoadedBy& read) {
    return host::CheckServerResult(connection.call(read.method, read.args), true, 0);
}

// A change went unanswered, so the server may hold it or not: the data set
// is read again as it was last loaded, the cursor back on the row it stood
// on, and the user is told which of the two the screen now shows.
[[noreturn]] void readAgainAfter(const host::UnansweredCall& unanswered,
                                 host::TServerConnection& connection, data::ClientDataSet& dataSet) {
    const host::TServerConnection::LoadedBy* last = connection.lastLoad(dataSet.name());
    if (!last) throw unanswered;
    const host::TServerConnection::LoadedBy read = *last;
    const int row = dataSet.recNo();
    std::string outcome;
    try {
        host::BusyScope busy(connection.services(), kBusyRead);
        const auto started = std::chrono::steady_clock::now();
        data::DataPacket packet = readBy(connection, read);
        if (std::chrono::steady_clock::now() - started >= kStalledRead) {
            // The window stays alive meanwhile, as while a call waits.
            const auto pause = [] { std::this_thread::sleep_for(kLandingTime); };
            if (host::HostServices* services = connection.services())
                services->frontEnd().runCallWaiting(pause);
            else
                pause();
            packet = readBy(connection, read);
        }
        dataSet.loadPacket(std::move(packet));
        if (row > 0 && dataSet.recordCount() > 0)
            dataSet.moveTo(std::min(row, dataSet.recordCount() - 1));
        outcome = "; o registro foi lido de novo e a tela mostra o que o servidor tem agora: "
                  "confira-o antes de repetir a alteração.";
    } catch (const UserError& again) {
        outcome = ", e o registro não pôde ser lido de novo: " + std::string(again.what()) +
                  " Consulte o registro de novo antes de repetir a alteração.";
    }
    throw UserError(unanswered.silence() + " A alteração pode ou não ter sido gravada no servidor" +
                    outcome);
}

}  // namespace

void checkCall(const protocol::Method& method, const std::vector<RemoteArg>& args) {
    const std::string name(method.name);
    if (args.size() != method.arguments.size())
        throw CallOutOfDeclaration(name + " takes " + std::to_string(method.arguments.size()) +
                                   " argument(s), called with " + std::to_string(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!fits(method.arguments[i], args[i]))
            throw CallOutOfDeclaration(name + ": argument " + std::to_string(i + 1) + " (" +
                                       std::string(method.arguments[i].name) + ") must be " +
                                       (method.arguments[i].kind == protocol::ArgKind::Delta
                                            ? "a delta"
                                            : "a text"));
}

ServerRead::ServerRead(host::TServerConnection& connection, bool showBusy)
    : connection_(connection), busy_(showBusy ? connection.services() : nullptr, kBusyRead) {}

void ServerRead::load(const protocol::Method& method, const std::vector<RemoteArg>& args,
                      data::ClientDataSet& target) {
    // The same declaration, not merely an equal one: a data set made from
    // one layout and read with a method of another is a screen's mistake
    // even when the columns happen to agree today.
    const protocol::Layout layout = target.layout();
    if (method.reply.empty() || layout.data() != method.reply.data() ||
        layout.size() != method.reply.size())
        throw CallOutOfDeclaration(std::string(method.name) + ": " + target.name() +
                                   " was not made from this method's reply");
    data::DataPacket packet =
        host::CheckServerResult(callChecked(connection_, method, args), true, 0);
    target.loadPacket(std::move(packet));
    connection_.noteLoad(target.name(), {std::string(method.name), args});
}

void ReadList(host::TServerConnection& connection, const protocol::Method& method,
              const std::vector<RemoteArg>& args, data::ClientDataSet& target) {
    ServerRead read(connection);
    read.load(method, args, target);
}

void WriteChanges(host::TServerConnection& connection, data::ClientDataSet& dataSet,
                  const protocol::Method& writeMethod, const std::function<void()>& followUp) {
    if (dataSet.changeCount() == 0) return;
    try {
        {
            host::BusyScope busy(connection.services(), kBusyWrite);
            host::CheckServerResult(callChecked(connection, writeMethod, {dataSet.delta()}), true,
                                    0);
        }
        if (dataSet.logChanges()) dataSet.mergeChangeLog();
    } catch (const host::UnansweredCall& unanswered) {
        dataSet.cancelUpdates();
        readAgainAfter(unanswered, connection, dataSet);
    } catch (...) {
        dataSet.cancelUpdates();
        throw;
    }
    if (followUp) followUp();
}

void RefreshSavedRow(host::TServerConnection& connection, const protocol::Method& method,
                     const std::vector<RemoteArg>& args, data::ClientDataSet& target) {
    try {
        target.refreshCurrentRow(host::CheckServerResult(callChecked(connection, method, args)));
    } catch (const pedweb::UserError&) {
        // The row stays as saved; the next read of the list brings the rest.
    }
}

host::ReplyCounts RunCommand(host::TServerConnection& connection, const protocol::Method& method,
                             const std::vector<RemoteArg>& args, bool showBusy) {
    host::BusyScope busy(showBusy ? connection.services() : nullptr, kBusyWrite);
    host::ServerReply reply = callChecked(connection, method, args);
    host::CheckServerResult(reply, true, 0);
    return std::move(reply.counts);
}

}  // namespace pedweb::frame
