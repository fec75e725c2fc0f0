// Clients published through a web service (WSCLIENTE), the web site's
// auxiliary clients (WSCLIEAUX) and the host's client list.
#include "../PacketQuery.h"
#include "Methods.h"

namespace pedweb::server::methods {

using data::FieldType;

const TableMap& clientTable() {
    static const TableMap map{
        "WSCLIENTE",
        {{"NRSEQWEBSERVICE", "NRSEQWEBSERVICE", FieldType::Text, 4, ColumnRole::Key},
         {"CDCLIENTE", "CDCLIENTE", FieldType::Text, 21, ColumnRole::Key},
         {"CDCLIEEXTERNO", "CDCLIEEXTERNO", FieldType::Text, 20},
         {"DSEMAILCLIE", "DSEMAILCLIE", FieldType::Text, 100},
         {"CDSENHACLIE", "CDSENHACIFRADA", FieldType::Text, 200, ColumnRole::WriteOnlySecret}},
        {"DTULTALTCLIE"},
        {{"IDATUALIZADO", "N"}},
        [](const std::vector<std::string>& key) {
            return "do cliente " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

RpcResult getClieAux(MethodContext& ctx, const Params& p) {
    return packetResult(selectPacket(
        ctx.db,
        {textField("RODAPE", 131), floatField("NRORG"), textField("NRSEQWEBSERVICE", 4),
         textField("CDCLIENTE", 30), textField("NMCLIENTE", 100), textField("NMSOBRENOME", 100),
         textField("DSEMAILCLIE", 100)},
        "SELECT NULL AS RODAPE, NRORG, NRSEQWEBSERVICE, CDCLIENTE, NMCLIENTE, NMSOBRENOME,"
        "       DSEMAILCLIE, DTRECEBIDO"
        "  FROM WSCLIEAUX WHERE NRSEQWEBSERVICE = ? ORDER BY NMCLIENTE, CDCLIENTE",
        {textArg(p, 0)}, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            values[0] = stamped("Cliente cadastrado no site, recebido em ", row.value(7),
                                "Cliente cadastrado no site");
        }));
}

RpcResult getCliePedWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("W.CDCLIENTE", textArg(p, 1));
    const auto params = filter.after({textArg(p, 0)});
    return packetResult(selectPacket(
        ctx.db, {textField("CDCLIENTE", 21),      textField("IDTPIJURCLIE", 1),
                 textField("NRINSJURCLIE", 20),   textField("NMRAZSOCCLIE", 50),
                 textField("NMFANTCLIE", 50),     textField("IDCLIEATIV", 1),
                 textField("DSEMAILCLIE", 100),   textField("RODAPE", 71),
                 textField("CDSENHACLIE", 200),   textField("CDVENDEDOR", 4),
                 textField("NMRAZSOCVEN", 50),    textField("CDMODPGTO", 5),
                 textField("NRSEQWEBSERVICE", 4), textField("DSMODPGTO", 100),
                 textField("CDPRECOBASE", 2),     textField("DSPRECOBASE", 30),
                 textField("CDCLIEEXTERNO", 20),  dateField("DTULTATUCLIE"),
                 dateField("DTULTALTCLIE"),       textField("IDATUALIZADO", 1)},
        // The password is never given back: NULL in its place.
        "SELECT C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, C.NMFANTCLIE,"
        "       C.IDCLIEATIV, W.DSEMAILCLIE, NULL AS RODAPE, NULL AS CDSENHACLIE, C.CDVENDEDOR,"
        "       V.NMRAZSOCVEN, C.CDMODPGTO, W.NRSEQWEBSERVICE, M.DSMODPGTO, C.CDPRECOBASE,"
        "       P.DSPRECOBASE, W.CDCLIEEXTERNO, W.DTULTATUCLIE, W.DTULTALTCLIE, W.IDATUALIZADO"
        "  FROM WSCLIENTE W"
        "  JOIN CLIENTE C ON C.CDCLIENTE = W.CDCLIENTE"
        "  LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = C.CDVENDEDOR"
        "  LEFT JOIN MODPGTO M ON M.CDMODPGTO = C.CDMODPGTO"
        "  LEFT JOIN PRECOBASE P ON P.CDPRECOBASE = C.CDPRECOBASE"
        " WHERE W.NRSEQWEBSERVICE = ? AND " +
            filter.sql + " ORDER BY C.NMRAZSOCCLIE, C.CDCLIENTE",
        params, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            values[7] = changeFooter(row.value(18), row.value(17), 71);
        }));
}

RpcResult setClieWeb(MethodContext& ctx, const Params& p) {
    return appliedResult(applyDelta(ctx, clientTable(), deltaArg(p, 0)));
}

RpcResult getCliente(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("C.CDCLIENTE", textArg(p, 0));
    // Only active clients can be attached to a web service.
    return packetResult(selectPacket(
        ctx.db,
        {textField("IDMARCADO", 1), textField("CDCLIENTE", 21), textField("IDTPIJURCLIE", 1),
         textField("NRINSJURCLIE", 20), textField("NMRAZSOCCLIE", 50), textField("NMFANTCLIE", 50),
         textField("DSEMAILCLIE", 100), textField("DSENDECLIE", 50), textField("IDCLIEATIV", 1)},
        clienteSql(ctx.db.dialect(), filter.sql), filter.params));
}

std::string clienteSql(std::string_view dialect, const std::string& filter) {
    // On SQLite, walking the name index costs two random lookups per row
    // (the client, then its address); reading the table in its own order and
    // sorting once is several times faster for the whole list. The unary +
    // keeps the index out of the ORDER BY without changing the order.
    // PostgreSQL chooses by its statistics and has no unary + on text.
    const char* byName = dialect == "sqlite" ? "+C.NMRAZSOCCLIE" : "C.NMRAZSOCCLIE";
    return std::string(
               "SELECT 'N' AS IDMARCADO, C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE,"
               "       C.NMRAZSOCCLIE, C.NMFANTCLIE, E.DSEMAILCLIE, E.DSENDECLIE, C.IDCLIEATIV"
               "  FROM CLIENTE C"
               "  LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
               " WHERE C.IDCLIEATIV = 'S' AND ") +
           filter + " ORDER BY " + byName + ", C.CDCLIENTE";
}

}  // namespace pedweb::server::methods
