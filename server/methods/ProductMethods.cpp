// Products published through a web service (WSPRODUTO), their photos
// (WSFOTO), the web site's auxiliary products and the price-table products.
#include <charconv>

#include "../PacketQuery.h"
#include "Methods.h"

namespace pedweb::server::methods {
namespace {

using data::FieldType;

const TableMap& productTable() {
    static const TableMap map{
        "WSPRODUTO",
        {{"NRSEQWEBSERVICE", "NRSEQWEBSERVICE", FieldType::Text, 4, ColumnRole::Key},
         {"CDPRODUTO", "CDPRODUTO", FieldType::Text, 10, ColumnRole::Key},
         {"CDPRODEXTERNO", "CDPRODEXTERNO", FieldType::Text, 20},
         {"DSDESCRICAO", "DSDESCRICAO", FieldType::Text, 1000},
         {"DSRESUMO", "DSRESUMO", FieldType::Text, 1000}},
        {"DTULTALTPROD"},
        {{"IDATUALIZADO", "N"}},
        [](const std::vector<std::string>& key) {
            return "do produto " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

const TableMap& photoTable() {
    static const TableMap map{
        "WSFOTO",
        {{"NRSEQWEBSERVICE", "NRSEQWEBSERVICE", FieldType::Text, 4, ColumnRole::Key},
         {"CDPRODUTO", "CDPRODUTO", FieldType::Text, 10, ColumnRole::Key},
         {"NRSEQPROD", "NRSEQPROD", FieldType::Text, 4, ColumnRole::Key},
         {"DSLINKFOTO", "DSLINKFOTO", FieldType::Text, 255},
         {"IDFOTOPRINC", "IDFOTOPRINC", FieldType::Text, 1}},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) {
            return "da foto " + key[2] + " do produto " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

// Columns shared by the web service's products and the price-table products.
constexpr const char* kPriceColumns = " I.VRITEPREBASE, I.DTINIVALIPB, I.DTFIMVALIPB ";
constexpr const char* kPromoColumns = " I.VRTOTALPROMO, I.DTINIPROMO, I.DTFINPROMO ";

}  // namespace

RpcResult getProdAux(MethodContext& ctx, const Params& p) {
    return packetResult(selectPacket(
        ctx.db,
        {textField("RODAPE", 81), floatField("NRORG"), textField("NRSEQWEBSERVICE", 4),
         textField("CDPRODUTO", 20), textField("NMPRODUTO", 60)},
        "SELECT NULL AS RODAPE, NRORG, NRSEQWEBSERVICE, CDPRODUTO, NMPRODUTO, DTRECEBIDO"
        "  FROM WSPRODAUX WHERE NRSEQWEBSERVICE = ? ORDER BY NMPRODUTO, CDPRODUTO",
        {textArg(p, 0)}, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            values[0] = stamped("Produto cadastrado no site, recebido em ", row.value(5),
                                "Produto cadastrado no site");
        }));
}

RpcResult getProdPedWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("W.CDPRODUTO", textArg(p, 1));
    // Only products priced in the given table are listed.
    const auto params = filter.after({textArg(p, 2), textArg(p, 0)});
    return packetResult(selectPacket(
        ctx.db,
        {textField("NRSEQWEBSERVICE", 4), textField("CDPRODUTO", 10), textField("CDARVPROD", 20),
         textField("NMPRODUTO", 50), textField("SGUNIDADE", 10), floatField("VRITEPREBASE"),
         dateField("DTINIVALIPB"), dateField("DTFIMVALIPB"), textField("RODAPE", 71),
         floatField("VRTOTALPROMO"), dateField("DTINIPROMO"), dateField("DTFINPROMO"),
         textField("DSDESCRICAO", 1000), textField("DSRESUMO", 1000),
         textField("CDPRODEXTERNO", 20), textField("IDATUALIZADO", 1), dateField("DTULTATUPROD"),
         dateField("DTULTALTPROD")},
        std::string(
            "SELECT W.NRSEQWEBSERVICE, W.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE,") +
            kPriceColumns + ", NULL AS RODAPE," + kPromoColumns +
            ", W.DSDESCRICAO, W.DSRESUMO, W.CDPRODEXTERNO, W.IDATUALIZADO, W.DTULTATUPROD,"
            "  W.DTULTALTPROD"
            "  FROM WSPRODUTO W"
            "  JOIN PRODUTO P ON P.CDPRODUTO = W.CDPRODUTO"
            "  JOIN ITEPRECOBASE I ON I.CDPRECOBASE = ? AND I.CDPRODUTO = W.CDPRODUTO"
            " WHERE W.NRSEQWEBSERVICE = ? AND " +
            filter.sql + " ORDER BY P.CDARVPROD",
        params, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            values[8] = changeFooter(row.value(17), row.value(16), 71);
        }));
}

RpcResult setProdWeb(MethodContext& ctx, const Params& p) {
    return appliedResult(applyDelta(ctx, productTable(), deltaArg(p, 0)));
}

RpcResult getProd(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("P.CDPRODUTO", textArg(p, 1));
    const auto params = filter.after({textArg(p, 0)});
    return packetResult(selectPacket(
        ctx.db,
        {textField("IDMARCADO", 1), textField("CDPRODUTO", 10), textField("CDARVPROD", 20),
         textField("NMPRODUTO", 50), textField("SGUNIDADE", 10), floatField("VRITEPREBASE"),
         dateField("DTINIVALIPB"), dateField("DTFIMVALIPB"), floatField("VRTOTALPROMO"),
         dateField("DTINIPROMO"), dateField("DTFINPROMO"), textField("DSOBSNUTR", 1000)},
        std::string(
            "SELECT 'N' AS IDMARCADO, P.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE,") +
            kPriceColumns + "," + kPromoColumns +
            ", P.DSOBSNUTR"
            "  FROM ITEPRECOBASE I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
            " WHERE I.CDPRECOBASE = ? AND " +
            filter.sql + " ORDER BY P.CDARVPROD",
        params));
}

RpcResult setDelTodosProd(MethodContext& ctx, const Params& p) {
    const std::string webService = textArg(p, 0);
    sql::SqlTransaction tx(ctx.db);
    ctx.db.execute("DELETE FROM WSFOTO WHERE NRSEQWEBSERVICE = ?", {webService});
    const auto removed =
        ctx.db.execute("DELETE FROM WSPRODUTO WHERE NRSEQWEBSERVICE = ?", {webService});
    tx.commit();
    return appliedResult(removed);
}

RpcResult getFotoPedWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("F.NRSEQPROD", textArg(p, 2));
    const auto params = filter.after({textArg(p, 0), textArg(p, 1)});
    return packetResult(selectPacket(
        ctx.db,
        {textField("RODAPE", 260), textField("NRSEQWEBSERVICE", 4), textField("CDPRODUTO", 10),
         textField("NRSEQPROD", 4), textField("DSLINKFOTO", 255), textField("IDFOTOPRINC", 1)},
        "SELECT NULL AS RODAPE, F.NRSEQWEBSERVICE, F.CDPRODUTO, F.NRSEQPROD, F.DSLINKFOTO,"
        "       F.IDFOTOPRINC, F.DTULTALT, P.NMPRODUTO"
        "  FROM WSFOTO F LEFT JOIN PRODUTO P ON P.CDPRODUTO = F.CDPRODUTO"
        " WHERE F.NRSEQWEBSERVICE = ? AND F.CDPRODUTO = ? AND " +
            filter.sql + " ORDER BY F.NRSEQPROD",
        params, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            const std::string kind = row.text(5) == "S" ? "Foto principal" : "Foto";
            const std::string product(row.text(7));
            const std::string stamp = stamped(" · alterada em ", row.value(6), "");
            values[0] = fitFooter({kind + " de " + product + stamp, kind + stamp}, 260);
        }));
}

RpcResult setFotoWeb(MethodContext& ctx, const Params& p) {
    return appliedResult(applyDelta(ctx, photoTable(), deltaArg(p, 0)));
}

RpcResult getSeqFoto(MethodContext& ctx, const Params& p) {
    // The highest number among the product's photos; the numbers are texts,
    // so they are compared as numbers here rather than in SQL.
    auto statement =
        ctx.db.prepare("SELECT NRSEQPROD FROM WSFOTO WHERE NRSEQWEBSERVICE = ? AND CDPRODUTO = ?");
    statement->bindAll({textArg(p, 0), textArg(p, 1)});
    data::Value last;
    while (statement->step()) {
        const std::string_view text = statement->text(0);
        long number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc{} || end != text.data() + text.size()) continue;
        if (data::isNull(last) || number > std::get<double>(last))
            last = static_cast<double>(number);
    }
    RpcResult result;
    result.packet = data::DataPacket{{floatField("NRSEQPROD")}, {{last}}};
    return result;
}

}  // namespace pedweb::server::methods
