/*
 * Runs the single-table query behind the lists of rows registered on the site, and writes each
 * row's footer from its arrival date as the row is read.
 */
#include "Methods.h"

#include <string>

#include "../PacketQuery.h"

namespace pedweb::server::methods {

RpcResult siteRegisteredRows(MethodContext& ctx, const Args& args, const PacketSelect& select,
                             std::string_view table, std::string_view order,
                             std::string_view what) {
    const auto footer = select.column("RODAPE");
    const auto received = select.hookColumn("DTRECEBIDO");
    // Both texts are built once, outside the row hook. This one is the whole footer when a row has
    // no date.
    const std::string registered = std::string(what) + " cadastrado no site";
    const std::string receivedAt = registered + ", recebido em ";
    // `table` and `order` become SQL text, so pass constants.
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() + "  FROM " + std::string(table) +
            " WHERE NRSEQWEBSERVICE = ? ORDER BY " + std::string(order),
        {args.text("webService")},
        [&](SelectedRow& row) { row[footer] = stamped(receivedAt, row[received], registered); }));
}

}  // namespace pedweb::server::methods
