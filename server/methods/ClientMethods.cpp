// Clients published through a web service (WSCLIENTE), the web site's
// auxiliary clients (WSCLIEAUX) and the host's client list.
#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {

// Describes WSCLIENTE for SetClieWeb's changes. The map is static, so it is built on the first
// call and later calls share it. The order of the columns matters: the message function takes
// key[0] as the web service and key[1] as the client, following the two Key columns, so moving
// them would swap the codes in messages.
const TableMap& clientTable() {
    const ReplyColumns reply(protocol::replies::kWebServiceClients);
    static const TableMap map{
        "WSCLIENTE",
        {reply("NRSEQWEBSERVICE", ColumnRole::Key), reply("CDCLIENTE", ColumnRole::Key),
         reply("CDCLIEEXTERNO"), reply("DSEMAILCLIE"),
         reply.sealedAs("CDSENHACLIE", store::kClientPassword, ColumnRole::WriteOnlySecret)},
        {"DTULTALTCLIE"},
        {{"IDATUALIZADO", "N"}},
        [](const std::vector<std::string>& key) {
            return "do cliente " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

// Supplies only the columns, table, order and label; siteRegisteredRows does the query. RODAPE is
// selected as NULL because no column of WSCLIEAUX is named for it. Rows are ordered by name, with
// the client code settling equal names.
RpcResult GetClieAux(MethodContext& ctx, const Args& args) {
    static const PacketSelect select(protocol::replies::kSiteClients,
                                     {{"RODAPE", "NULL"},
                                      {"NRORG", "NRORG"},
                                      {"NRSEQWEBSERVICE", "NRSEQWEBSERVICE"},
                                      {"CDCLIENTE", "CDCLIENTE"},
                                      {"NMCLIENTE", "NMCLIENTE"},
                                      {"NMSOBRENOME", "NMSOBRENOME"},
                                      {"DSEMAILCLIE", "DSEMAILCLIE"}},
                                     {{"DTRECEBIDO", "DTRECEBIDO"}});
    return siteRegisteredRows(ctx, args, select, "WSCLIEAUX", "NMCLIENTE, CDCLIENTE", "Cliente");
}

// GetCliePedWeb's columns beside their expressions.
const PacketSelect& cliePedWebSelect() {
    // The password is never given back: NULL in its place.
    static const PacketSelect select(protocol::replies::kWebServiceClients,
                                     {{"CDCLIENTE", "C.CDCLIENTE"},
                                      {"IDTPIJURCLIE", "C.IDTPIJURCLIE"},
                                      {"NRINSJURCLIE", "C.NRINSJURCLIE"},
                                      {"NMRAZSOCCLIE", "C.NMRAZSOCCLIE"},
                                      {"NMFANTCLIE", "C.NMFANTCLIE"},
                                      {"IDCLIEATIV", "C.IDCLIEATIV"},
                                      {"DSEMAILCLIE", "W.DSEMAILCLIE"},
                                      {"RODAPE", "NULL"},
                                      {"CDSENHACLIE", "NULL"},
                                      {"CDVENDEDOR", "C.CDVENDEDOR"},
                                      {"NMRAZSOCVEN", "V.NMRAZSOCVEN"},
                                      {"CDMODPGTO", "C.CDMODPGTO"},
                                      {"NRSEQWEBSERVICE", "W.NRSEQWEBSERVICE"},
                                      {"DSMODPGTO", "M.DSMODPGTO"},
                                      {"CDPRECOBASE", "C.CDPRECOBASE"},
                                      {"DSPRECOBASE", "P.DSPRECOBASE"},
                                      {"CDCLIEEXTERNO", "W.CDCLIEEXTERNO"},
                                      {"DTULTATUCLIE", "W.DTULTATUCLIE"},
                                      {"DTULTALTCLIE", "W.DTULTALTCLIE"},
                                      {"IDATUALIZADO", "W.IDATUALIZADO"}});
    return select;
}

// The select list uses the aliases W, C, V, M and P, so they must stay in step with these joins. A
// client without a seller, payment mode or price table is kept with nulls there, while an
// attachment without its CLIENTE row is left out. `filter` must be a complete condition, since it
// follows AND, and its placeholders come after the web service's.
std::string cliePedWebSql(const std::string& filter) {
    return "SELECT " + cliePedWebSelect().list() +
           "  FROM WSCLIENTE W"
           "  JOIN CLIENTE C ON C.CDCLIENTE = W.CDCLIENTE"
           "  LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = C.CDVENDEDOR"
           "  LEFT JOIN MODPGTO M ON M.CDMODPGTO = C.CDMODPGTO"
           "  LEFT JOIN PRECOBASE P ON P.CDPRECOBASE = C.CDPRECOBASE"
           " WHERE W.NRSEQWEBSERVICE = ? AND " +
           filter + " ORDER BY C.NMRAZSOCCLIE, C.CDCLIENTE";
}

// Lists the clients attached to one web service, narrowed by the "client" argument, and computes a
// footer for each row from its two dates.
RpcResult GetCliePedWeb(MethodContext& ctx, const Args& args) {
    const auto& select = cliePedWebSelect();
    // The three columns are looked up by name once, before the query, and the row callback then
    // uses them for each row.
    const auto footer = select.column("RODAPE");
    const auto changed = select.column("DTULTALTCLIE");
    const auto synced = select.column("DTULTATUCLIE");
    const auto filter = codeFilter("W.CDCLIENTE", args.text("client"));
    // The web service's placeholder comes first in cliePedWebSql, so the filter's own parameters
    // must follow it.
    const auto params = filter.after({args.text("webService")});
    return packetResult(selectPacket(ctx, select, cliePedWebSql(filter.sql), params,
                                     [&](SelectedRow& row) {
                                         // The query gives NULL for RODAPE, and this assignment
                                         // puts the real value in its place, built from the change
                                         // and update dates and given the column's size.
                                         row[footer] =
                                             changeFooter(row[changed], row[synced], footer.size);
                                     }));
}

// What may be written, and under which keys, is decided by clientTable; the reply carries the
// figure that applyDelta returns.
RpcResult SetClieWeb(MethodContext& ctx, const Args& args) {
    return appliedResult(applyDelta(ctx, clientTable(), args.delta()));
}

// GetCliente's columns beside their expressions.
const PacketSelect& clienteSelect() {
    // IDMARCADO is a constant, so each row arrives with 'N' whatever is already attached. The
    // aliases C and E must match those in clienteSql.
    static const PacketSelect select(protocol::replies::kClientChoices,
                                     {{"IDMARCADO", "'N'"},
                                      {"CDCLIENTE", "C.CDCLIENTE"},
                                      {"IDTPIJURCLIE", "C.IDTPIJURCLIE"},
                                      {"NRINSJURCLIE", "C.NRINSJURCLIE"},
                                      {"NMRAZSOCCLIE", "C.NMRAZSOCCLIE"},
                                      {"NMFANTCLIE", "C.NMFANTCLIE"},
                                      {"DSEMAILCLIE", "E.DSEMAILCLIE"},
                                      {"DSENDECLIE", "E.DSENDECLIE"},
                                      {"IDCLIEATIV", "C.IDCLIEATIV"}});
    return select;
}

RpcResult GetCliente(MethodContext& ctx, const Args& args) {
    // clienteSql has no placeholders of its own, so the filter's parameters are passed as they
    // are, unlike in GetCliePedWeb, where the web service goes first.
    const auto filter = codeFilter("C.CDCLIENTE", args.text("client"));
    // Only active clients can be attached to a web service.
    return packetResult(selectPacket(ctx, clienteSelect(),
                                     clienteSql(ctx.db.dialect(), filter.sql), filter.params));
}

// Takes the dialect as text instead of a connection, so the statement can be built without a
// database at hand. A dialect other than "sqlite" gets the plain column.
std::string clienteSql(std::string_view dialect, const std::string& filter) {
    // On SQLite, walking the name index costs two random lookups per row
    // (the client, then its address); reading the table in its own order and
    // sorting once is several times faster for the whole list. The unary +
    // keeps the index out of the ORDER BY without changing the order.
    // PostgreSQL chooses by its statistics and has no unary + on text.
    const char* byName = dialect == "sqlite" ? "+C.NMRAZSOCCLIE" : "C.NMRAZSOCCLIE";
    // A null IDCLIEATIV fails the test just as an 'N' would, which matches what attaching all
    // clients takes. The left join keeps clients without a 'P' address, and CDCLIENTE gives
    // clients of the same name a fixed order.
    return "SELECT " + clienteSelect().list() +
           "  FROM CLIENTE C"
           "  LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
           " WHERE C.IDCLIEATIV = 'S' AND " +
           filter + " ORDER BY " + byName + ", C.CDCLIENTE";
}

}  // namespace pedweb::server::methods
