#pragma once
// The remote methods, grouped by the list they serve. Each takes its
// arguments already checked against the method table.
#include "../DeltaApplier.h"
#include "../MethodContext.h"

#include <string_view>

namespace pedweb::server {
class PacketSelect;
}

namespace pedweb::server::methods {

using http::RpcResult;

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
// read for argument 0 in `order`, each with a footer saying when it arrived:
// "<what> cadastrado no site, recebido em <date>". `select` lists the
// columns and has the hook column DTRECEBIDO.
RpcResult siteRegisteredRows(MethodContext& ctx, const Params& p, const PacketSelect& select,
                             std::string_view table, std::string_view order,
                             std::string_view what);

// Web-service parameter records.
RpcResult getPedidoWeb(MethodContext& ctx, const Params& p);
RpcResult setPedidoWeb(MethodContext& ctx, const Params& p);
RpcResult getWeb(MethodContext& ctx, const Params& p);
const TableMap& pedidoWebTable();

// Clients.
RpcResult getClieAux(MethodContext& ctx, const Params& p);
RpcResult getCliePedWeb(MethodContext& ctx, const Params& p);
RpcResult setClieWeb(MethodContext& ctx, const Params& p);
RpcResult getCliente(MethodContext& ctx, const Params& p);
// GetCliente's SELECT for a database dialect, with `filter` as its code
// condition; shared with the benchmarks, which run it bare as their floor.
std::string clienteSql(std::string_view dialect, const std::string& filter);
// GetCliePedWeb's SELECT with the code filter given (its first parameter
// is the web service).
std::string cliePedWebSql(const std::string& filter);
const TableMap& clientTable();

// Every table that keeps sealed secrets.
inline std::vector<const TableMap*> tablesWithSecrets() {
    return {&pedidoWebTable(), &clientTable()};
}

// Products and their photos.
RpcResult getProdAux(MethodContext& ctx, const Params& p);
RpcResult getProdPedWeb(MethodContext& ctx, const Params& p);
RpcResult setProdWeb(MethodContext& ctx, const Params& p);
RpcResult getProd(MethodContext& ctx, const Params& p);
RpcResult setDelTodosProd(MethodContext& ctx, const Params& p);
RpcResult getFotoPedWeb(MethodContext& ctx, const Params& p);
RpcResult setFotoWeb(MethodContext& ctx, const Params& p);
RpcResult getSeqFoto(MethodContext& ctx, const Params& p);

// Stock per branch and product (ESTOQUEPROD), written by the host
// application; the shop connector publishes the web service's branch.
RpcResult getEstoque(MethodContext& ctx, const Params& p);
RpcResult setEstoque(MethodContext& ctx, const Params& p);

// Payment modes, receipt types, payment forms, price tables.
RpcResult getModPedWeb(MethodContext& ctx, const Params& p);
RpcResult setModWeb(MethodContext& ctx, const Params& p);
RpcResult getMod(MethodContext& ctx, const Params& p);
RpcResult getTipoRece(MethodContext& ctx, const Params& p);
RpcResult getFormPgto(MethodContext& ctx, const Params& p);
RpcResult getPrecoBase(MethodContext& ctx, const Params& p);
RpcResult getPreco(MethodContext& ctx, const Params& p);

// Received orders.
RpcResult getPedPedWeb(MethodContext& ctx, const Params& p);
RpcResult getItemPedWeb(MethodContext& ctx, const Params& p);

// Automatic registration.
RpcResult setCadAuto(MethodContext& ctx, const Params& p);

}  // namespace pedweb::server::methods
