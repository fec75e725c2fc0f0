// Orders received through a web service (WSPEDIDO) and their items
// (WSITEMPED); read only.
#include "../PacketQuery.h"
#include "Methods.h"

namespace pedweb::server::methods {
namespace {

std::string statusText(std::string_view status) {
    if (status == "P") return "pendente";
    if (status == "I") return "importado";
    if (status == "C") return "cancelado";
    if (status == "F") return "faturado";
    return status.empty() ? "sem situação" : std::string(status);
}

}  // namespace

RpcResult getPedPedWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("O.NRPEDIDO", textArg(p, 1));
    const auto params = filter.after({textArg(p, 0)});
    return packetResult(selectPacket(
        ctx.db,
        {textField("NRSEQWEBSERVICE", 4), textField("CDFILIAL", 4), textField("NRPEDIDO", 10),
         textField("CDPEDEXTERNO", 20), dateField("DTPEDIDO"), dateField("DTENTPED"),
         textField("IDTPIJURCLIE", 1), textField("NRINSJURCLIE", 20), textField("NMRAZSOCCLIE", 50),
         textField("RODAPE", 71), textField("IDSITPEDIDO", 1), textField("CDCLIEEXTERNO", 20)},
        "SELECT O.NRSEQWEBSERVICE, O.CDFILIAL, O.NRPEDIDO, O.CDPEDEXTERNO, O.DTPEDIDO,"
        "       O.DTENTPED, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, NULL AS RODAPE,"
        "       O.IDSITPEDIDO, O.CDCLIEEXTERNO, O.DTRECEBIDO"
        "  FROM WSPEDIDO O LEFT JOIN CLIENTE C ON C.CDCLIENTE = O.CDCLIENTE"
        " WHERE O.NRSEQWEBSERVICE = ? AND " +
            filter.sql + " ORDER BY O.NRPEDIDO, O.CDFILIAL",
        params, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            const std::string status = "situação: " + statusText(row.text(10));
            const std::string received = stamped("Recebido do site em ", row.value(12), "");
            values[9] = fitFooter({received.empty() ? status : received + " · " + status}, 71);
        }));
}

RpcResult getItemPedWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("I.NRITEMPED", textArg(p, 2));
    const auto params = filter.after({textArg(p, 0), textArg(p, 1)});
    return packetResult(selectPacket(
        ctx.db,
        {textField("RODAPE", 71), textField("NRSEQWEBSERVICE", 4), textField("CDFILIAL", 4),
         textField("NRPEDIDO", 10), textField("NRITEMPED", 10), textField("CDPEDEXTERNO", 20),
         textField("CDITPEDEXTERNO", 20), textField("CDPRODUTO", 10), textField("CDARVPROD", 20),
         textField("NMPRODUTO", 50), textField("CDPRODEXTERNO", 20), textField("IDSITITEMPED", 1)},
        "SELECT NULL AS RODAPE, I.NRSEQWEBSERVICE, I.CDFILIAL, I.NRPEDIDO, I.NRITEMPED,"
        "       O.CDPEDEXTERNO, I.CDITPEDEXTERNO, I.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO,"
        "       I.CDPRODEXTERNO, I.IDSITITEMPED"
        "  FROM WSITEMPED I"
        "  JOIN WSPEDIDO O ON O.NRSEQWEBSERVICE = I.NRSEQWEBSERVICE AND O.CDFILIAL = I.CDFILIAL"
        "                 AND O.NRPEDIDO = I.NRPEDIDO"
        "  LEFT JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
        " WHERE I.NRSEQWEBSERVICE = ? AND I.NRPEDIDO = ? AND " +
            filter.sql + " ORDER BY I.CDFILIAL, I.NRITEMPED",
        params, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            values[0] =
                fitFooter({"Item " + std::string(row.text(4)) + " do pedido " +
                           std::string(row.text(3)) + " · situação: " + statusText(row.text(11))},
                          71);
        }));
}

}  // namespace pedweb::server::methods
