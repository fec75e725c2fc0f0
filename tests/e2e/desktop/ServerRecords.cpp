#include "ServerRecords.h"

#include <stdexcept>

#include "data/Value.h"
#include "protocol/RemoteObject.h"

namespace pedweb::desktop {

std::map<std::string, Record> serverRecords(const host::TransportFactory& transports,
                                            const std::string& host, int port) {
    auto transport = transports({.host = host,
                                                 .port = port,
                                                 .serverName = std::string(protocol::kServerName),
                                                 .serverGuid = std::string(protocol::kServerGuid)});
    host::ServerReply reply = transport->call("GetPedidoWeb", {data::Value{std::string("T")}});
    if (!reply.ok || !reply.packet) throw std::runtime_error("GetPedidoWeb: " + reply.message);
    std::map<std::string, Record> records;
    for (std::size_t r = 0; r < data::packetRowCount(*reply.packet); ++r) {
        const auto row = data::packetRow(*reply.packet, r);
        Record record;
        for (std::size_t i = 0; i < row.size() && i < reply.packet->fields.size(); ++i)
            record[reply.packet->fields[i].name] = data::valueToString(row[i]);
        records[record["NRSEQWEBSERVICE"]] = record;
    }
    return records;
}

}  // namespace pedweb::desktop
