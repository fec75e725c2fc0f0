// Orders received through a web service (WSPEDIDO) and their items
// (WSITEMPED); read only.
#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {
namespace {

// Both handlers share this wording, for an order's IDSITPEDIDO and an item's IDSITITEMPED. A
// status outside the five known codes is shown as it stands, so "X" gives "X", while an empty one
// gives "sem situação"; the result is therefore never empty and can follow "situação: " directly.
std::string statusText(std::string_view status) {
    if (status == "P") return "pendente";
    if (status == "A") return "aguardando pagamento";
    if (status == "I") return "importado";
    if (status == "C") return "cancelado";
    if (status == "F") return "faturado";
    return status.empty() ? "sem situação" : std::string(status);
}

}  // namespace

RpcResult GetPedPedWeb(MethodContext& ctx, const Args& args) {
    // Built once, on the first call, and shared by later ones. RODAPE is selected as NULL because
    // the row hook below writes it, and DTRECEBIDO is selected as a hook column to serve that
    // footer. The O and C prefixes must match the aliases in the FROM clause.
    static const PacketSelect select(protocol::replies::kReceivedOrders,
                                     {{"NRSEQWEBSERVICE", "O.NRSEQWEBSERVICE"},
                                      {"CDFILIAL", "O.CDFILIAL"},
                                      {"NRPEDIDO", "O.NRPEDIDO"},
                                      {"CDPEDEXTERNO", "O.CDPEDEXTERNO"},
                                      {"DTPEDIDO", "O.DTPEDIDO"},
                                      {"DTENTPED", "O.DTENTPED"},
                                      {"IDTPIJURCLIE", "C.IDTPIJURCLIE"},
                                      {"NRINSJURCLIE", "C.NRINSJURCLIE"},
                                      {"NMRAZSOCCLIE", "C.NMRAZSOCCLIE"},
                                      {"RODAPE", "NULL"},
                                      {"IDSITPEDIDO", "O.IDSITPEDIDO"},
                                      {"CDCLIEEXTERNO", "O.CDCLIEEXTERNO"}},
                                     {{"DTRECEBIDO", "O.DTRECEBIDO"}});
    // Columns are looked up by name here, once per call, so that the hook does not repeat the
    // search for each row.
    const auto footer = select.column("RODAPE");
    const auto situation = select.column("IDSITPEDIDO");
    const auto received = select.hookColumn("DTRECEBIDO");
    const auto filter = codeFilter("O.NRPEDIDO", args.text("order"));
    // The web service goes ahead of the filter's own values because its placeholder comes first in
    // the WHERE clause; the values are bound by position, so the two orders must change together.
    const auto params = filter.after({args.text("webService")});
    // The LEFT JOIN keeps an order whose CDCLIENTE has no row in CLIENTE; its three client columns
    // are then null. An inner join would hide such an order from the list.
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() +
            "  FROM WSPEDIDO O LEFT JOIN CLIENTE C ON C.CDCLIENTE = O.CDCLIENTE"
            " WHERE O.NRSEQWEBSERVICE = ? AND " +
            filter.sql + " ORDER BY O.NRPEDIDO, O.CDFILIAL",
        params, [&](SelectedRow& row) {
            const std::string status = "situação: " + statusText(row.text(situation));
            // The empty last argument leaves no text for an order without a received date. The
            // next line then uses the status alone, as in "situação: pendente", instead of opening
            // the footer with a stray separator.
            const std::string when = stamped("Recebido do site em ", row[received], "");
            row[footer] = fitFooter({when.empty() ? status : when + " · " + status}, footer.size);
        }));
}

RpcResult GetItemPedWeb(MethodContext& ctx, const Args& args) {
    static const PacketSelect select(protocol::replies::kReceivedOrderItems,
                                     {{"RODAPE", "NULL"},
                                      {"NRSEQWEBSERVICE", "I.NRSEQWEBSERVICE"},
                                      {"CDFILIAL", "I.CDFILIAL"},
                                      {"NRPEDIDO", "I.NRPEDIDO"},
                                      {"NRITEMPED", "I.NRITEMPED"},
                                      {"CDPEDEXTERNO", "O.CDPEDEXTERNO"},
                                      {"CDITPEDEXTERNO", "I.CDITPEDEXTERNO"},
                                      {"CDPRODUTO", "I.CDPRODUTO"},
                                      {"CDARVPROD", "P.CDARVPROD"},
                                      {"NMPRODUTO", "P.NMPRODUTO"},
                                      {"CDPRODEXTERNO", "I.CDPRODEXTERNO"},
                                      {"IDSITITEMPED", "I.IDSITITEMPED"}});
    const auto footer = select.column("RODAPE");
    const auto item = select.column("NRITEMPED");
    const auto order = select.column("NRPEDIDO");
    const auto situation = select.column("IDSITITEMPED");
    const auto filter = codeFilter("I.NRITEMPED", args.text("item"));
    // Two fixed values come first, web service and then order, in the order of their placeholders,
    // followed by those of the item filter.
    const auto params = filter.after({args.text("webService"), args.text("order")});
    // An item is tied to its order by web service, branch and number together, since the order
    // number alone does not tell branches apart. No branch is asked for, so items of that number
    // from different branches may come back in one packet, which is why the sort starts with
    // CDFILIAL. The LEFT JOIN keeps items whose product is not in PRODUTO.
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() +
            "  FROM WSITEMPED I"
            "  JOIN WSPEDIDO O ON O.NRSEQWEBSERVICE = I.NRSEQWEBSERVICE AND O.CDFILIAL = I.CDFILIAL"
            "                 AND O.NRPEDIDO = I.NRPEDIDO"
            "  LEFT JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
            " WHERE I.NRSEQWEBSERVICE = ? AND I.NRPEDIDO = ? AND " +
            filter.sql + " ORDER BY I.CDFILIAL, I.NRITEMPED",
        params, [&](SelectedRow& row) {
            // For item 2 of order 15 with status "F" the text is "Item 2 do pedido 15 · situação:
            // faturado". It is the only candidate given to fitFooter, along with the footer
            // column's size.
            row[footer] = fitFooter(
                {"Item " + std::string(row.text(item)) + " do pedido " +
                 std::string(row.text(order)) + " · situação: " + statusText(row.text(situation))},
                footer.size);
        }));
}

}  // namespace pedweb::server::methods
