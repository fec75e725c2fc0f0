#pragma once
// The remote methods' handlers, one per method of the protocol's list
// (protocol/MethodList.h), named as the method and defined in the file of
// the list it serves. Each takes its arguments already checked against the
// method's declaration and reads them by name.
#include "../DeltaApplier.h"
#include "../MethodContext.h"

#include <string_view>

namespace pedweb::server {
class PacketSelect;
}

namespace pedweb::server::methods {

using http::RpcResult;

#define PEDWEB_DECLARE_HANDLER(name, args, reply) RpcResult name(MethodContext& ctx, const Args& args);
PEDWEB_REMOTE_METHODS(PEDWEB_DECLARE_HANDLER)
#undef PEDWEB_DECLARE_HANDLER

// A read's reply: its packet, already encoded.
inline RpcResult packetResult(http::JsonText packetJson) {
    RpcResult result;
    result.packetJson = std::move(packetJson);
    return result;
}
// A write's or command's reply: the rows it applied.
inline RpcResult appliedResult(std::int64_t applied) {
    RpcResult result;
    result.applied = applied;
    return result;
}

// The rows a web site registered for a web service (WSCLIEAUX, WSPRODAUX),
// read for the web service argument in `order`, each with a footer saying when it arrived:
// "<what> cadastrado no site, recebido em <date>". `select` lists the
// columns and has the hook column DTRECEBIDO.
RpcResult siteRegisteredRows(MethodContext& ctx, const Args& args, const PacketSelect& select,
                             std::string_view table, std::string_view order,
                             std::string_view what);

// Web-service parameter records.
const TableMap& pedidoWebTable();

// Clients.
// GetCliente's SELECT for a database dialect, with `filter` as its code
// condition; shared with the benchmarks, which run it bare as their floor.
std::string clienteSql(std::string_view dialect, const std::string& filter);
// GetCliePedWeb's SELECT with the code filter given (its first parameter
// is the web service).
std::string cliePedWebSql(const std::string& filter);
const TableMap& clientTable();

}  // namespace pedweb::server::methods
