#include "RemoteProtocol.h"

#include "host/Services.h"

namespace pedweb::frame {

ServerRead::ServerRead(host::TServerConnection& connection, bool showBusy)
    : connection_(connection), busy_(showBusy) {
    if (busy_) host::BusyOn(host::MainWindow(), kBusyRead);
}

ServerRead::~ServerRead() {
    if (busy_) host::BusyOff();
}

void ServerRead::load(const std::string& method, const std::vector<RemoteArg>& args,
                      data::ClientDataSet& target) {
    data::DataPacket packet = host::CheckServerResult(connection_.call(method, args), true, 0);
    target.loadPacket(packet);
}

void ReadList(host::TServerConnection& connection, const std::string& method,
              const std::vector<RemoteArg>& args, data::ClientDataSet& target) {
    ServerRead read(connection);
    read.load(method, args, target);
}

void WriteChanges(host::TServerConnection& connection, data::ClientDataSet& dataSet,
                  const std::string& writeMethod, const std::function<void()>& followUp) {
    if (dataSet.changeCount() == 0) return;
    host::BusyOn(host::MainWindow(), kBusyWrite);
    try {
        host::CheckServerResult(connection.call(writeMethod, {dataSet.delta()}), true, 0);
        host::BusyOff();
        if (dataSet.logChanges()) dataSet.mergeChangeLog();
    } catch (...) {
        host::BusyOff();
        dataSet.cancelUpdates();
        throw;
    }
    if (followUp) followUp();
}

void RunCommand(host::TServerConnection& connection, const std::string& method,
                const std::vector<RemoteArg>& args, bool showBusy) {
    if (showBusy) host::BusyOn(host::MainWindow(), kBusyWrite);
    try {
        host::CheckServerResult(connection.call(method, args), true, 0);
    } catch (...) {
        if (showBusy) host::BusyOff();
        throw;
    }
    if (showBusy) host::BusyOff();
}

}  // namespace pedweb::frame
