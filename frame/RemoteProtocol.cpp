#include "RemoteProtocol.h"

#include "host/Services.h"

namespace pedweb::frame {

ServerRead::ServerRead(host::TServerConnection& connection, bool showBusy)
    : connection_(connection), busy_(showBusy ? connection.services() : nullptr, kBusyRead) {}

void ServerRead::load(const protocol::Method& method, const std::vector<RemoteArg>& args,
                      data::ClientDataSet& target) {
    data::DataPacket packet =
        host::CheckServerResult(connection_.call(std::string(method.name), args), true, 0);
    target.loadPacket(std::move(packet));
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
            host::CheckServerResult(
                connection.call(std::string(writeMethod.name), {dataSet.delta()}), true, 0);
        }
        if (dataSet.logChanges()) dataSet.mergeChangeLog();
    } catch (...) {
        dataSet.cancelUpdates();
        throw;
    }
    if (followUp) followUp();
}

void RunCommand(host::TServerConnection& connection, const protocol::Method& method,
                const std::vector<RemoteArg>& args, bool showBusy) {
    host::BusyScope busy(showBusy ? connection.services() : nullptr, kBusyWrite);
    host::CheckServerResult(connection.call(std::string(method.name), args), true, 0);
}

}  // namespace pedweb::frame
