// The stock of each product per branch (ESTOQUEPROD): the host application
// reads and writes it here; the shop connector publishes the web service's
// branch.
#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {
namespace {

// Describes how SetEstoque writes a stock row, found by branch and product; the quantity is the
// only value taken from the delta besides them. The product's names shown by GetEstoque are not
// mapped.
const TableMap& stockTable() {
    const ReplyColumns reply(protocol::replies::kProductStock);
    static const TableMap map{
        "ESTOQUEPROD",
        {reply("CDFILIAL", ColumnRole::Key, "FILIAL"), reply("CDPRODUTO", ColumnRole::Key, "PRODUTO"),
         reply("QTESTOQUE")},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) {
            // key[0] is the branch and key[1] the product, though the text names the product
            // first.
            return "do estoque do produto " + key[1] + " na filial " + key[0];
        }};
    return map;
}

}  // namespace

RpcResult GetEstoque(MethodContext& ctx, const Args& args) {
    static const PacketSelect select(protocol::replies::kProductStock,
                                     {{"CDFILIAL", "E.CDFILIAL"},
                                      {"CDPRODUTO", "E.CDPRODUTO"},
                                      {"CDARVPROD", "P.CDARVPROD"},
                                      {"NMPRODUTO", "P.NMPRODUTO"},
                                      {"QTESTOQUE", "E.QTESTOQUE"},
                                      {"DTULTALT", "E.DTULTALT"}});
    // Branch and product are filtered independently, so one branch with product "T" gives that
    // branch's whole stock.
    const auto branch = codeFilter("E.CDFILIAL", args.text("branch"));
    const auto product = codeFilter("E.CDPRODUTO", args.text("product"));
    // The branch condition is written first, so its values are handed to product.after() to
    // precede the product's. Swapping the conditions means swapping these too. Stock of a product
    // missing from PRODUTO is not listed.
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() +
            "  FROM ESTOQUEPROD E JOIN PRODUTO P ON P.CDPRODUTO = E.CDPRODUTO"
            " WHERE " + branch.sql + " AND " + product.sql + " ORDER BY E.CDFILIAL, P.CDARVPROD",
        product.after(branch.params)));
}

RpcResult SetEstoque(MethodContext& ctx, const Args& args) {
    return appliedResult(applyDelta(ctx, stockTable(), args.delta()));
}

}  // namespace pedweb::server::methods
