// Web-service parameter records (PEDIDOWEB).
#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {

// The map is a function-local static, built on the first call and shared by reference afterwards,
// so nothing specific to one request may go into it. SetPedidoWeb writes through it. The lambda
// words a record for messages from its key values: the key "7" gives "do web-service 7".
const TableMap& pedidoWebTable() {
    const ReplyColumns reply(protocol::replies::kWebServiceRecords);
    // DSSENHACLIENTE is tied to kWebServiceSecret, whose column is DSSENHACIFRADA; GetPedidoWeb
    // reads that same column back, so the two must change together. CDTIPOOPERWEB also names
    // CDTIPOOPER because the code has another name in TIPOOPERAC, as the join in GetPedidoWeb
    // shows.
    static const TableMap map{
        "PEDIDOWEB",
        {reply("NRSEQWEBSERVICE", ColumnRole::Key), reply("DSWEBSERVICE"), reply("DSWEBSERVICEURL"),
         reply("DSCHAVECLIENTE"),
         reply.sealedAs("DSSENHACLIENTE", store::kWebServiceSecret, ColumnRole::Secret),
         reply("CDPRECOBASE", ColumnRole::Stored, "PRECOBASE"),
         reply("CDOPERADOR", ColumnRole::Stored, "OPERADOR"), reply("IDTIPOOPERWEB"),
         reply("CDTIPOOPERWEB", ColumnRole::Stored, "TIPOOPERAC", "CDTIPOOPER"),
         reply("CDFILIAL", ColumnRole::Stored, "FILIAL"),
         reply("CDVENDEDOR", ColumnRole::Stored, "VENDEDOR"),
         reply("CDMODPGTO", ColumnRole::Stored, "MODPGTO"), reply("IDUTTABELAAUX"),
         reply("IDTIPOPEDIDOWEB")},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) { return "do web-service " + key[0]; }};
    return map;
}

RpcResult GetPedidoWeb(MethodContext& ctx, const Args& args) {
    // Pairs each reply column with the SQL expression that fills it. RODAPE is selected as NULL
    // only to hold its place until the row hook fills it, and the second list adds the two dates
    // that the hook needs for that.
    static const PacketSelect select(protocol::replies::kWebServiceRecords,
                                     {{"NRSEQWEBSERVICE", "W.NRSEQWEBSERVICE"},
                                      {"DSWEBSERVICE", "W.DSWEBSERVICE"},
                                      {"DSWEBSERVICEURL", "W.DSWEBSERVICEURL"},
                                      {"DSCHAVECLIENTE", "W.DSCHAVECLIENTE"},
                                      {"DSSENHACLIENTE", "W.DSSENHACIFRADA"},
                                      {"CDPRECOBASE", "W.CDPRECOBASE"},
                                      {"DSPRECOBASE", "P.DSPRECOBASE"},
                                      {"CDOPERADOR", "W.CDOPERADOR"},
                                      {"NMOPERADOR", "O.NMOPERADOR"},
                                      {"IDTIPOOPERWEB", "W.IDTIPOOPERWEB"},
                                      {"CDTIPOOPERWEB", "W.CDTIPOOPERWEB"},
                                      {"NMTIPOOPER", "T.NMTIPOOPER"},
                                      {"CDFILIAL", "W.CDFILIAL"},
                                      {"NMFILIAL", "F.NMFILIAL"},
                                      {"CDVENDEDOR", "W.CDVENDEDOR"},
                                      {"NMRAZSOCVEN", "V.NMRAZSOCVEN"},
                                      {"CDMODPGTO", "W.CDMODPGTO"},
                                      {"DSMODPGTO", "M.DSMODPGTO"},
                                      {"RODAPE", "NULL"},
                                      {"IDUTTABELAAUX", "W.IDUTTABELAAUX"},
                                      {"IDTIPOPEDIDOWEB", "W.IDTIPOPEDIDOWEB"}},
                                     {{"DTULTALT", "W.DTULTALT"}, {"DTULTSINC", "W.DTULTSINC"}});
    // The filter's SQL goes into the WHERE clause and its params go to selectPacket beside it; the
    // two belong together and must both be passed.
    const auto filter = codeFilter("W.NRSEQWEBSERVICE", args.text("webService"));
    // Column positions are looked up once, before the rows are read, so that the hook can index
    // each row directly.
    const auto secret = select.column("DSSENHACLIENTE");
    const auto footer = select.column("RODAPE");
    const auto changed = select.hookColumn("DTULTALT");
    const auto synced = select.hookColumn("DTULTSINC");
    // The context is "PEDIDOWEB.DSSENHACIFRADA", the place of the stored column and not the
    // reply's name for it; a secret sealed under another context does not open.
    const std::string context = store::kWebServiceSecret.context();
    // The LEFT JOINs keep a web service in the reply even when one of its codes is empty or has no
    // match; the joined name is then null.
    return packetResult(
        selectPacket(ctx, select,
                     "SELECT " + select.list() +
                         "  FROM PEDIDOWEB W"
                         "  LEFT JOIN PRECOBASE P ON P.CDPRECOBASE = W.CDPRECOBASE"
                         "  LEFT JOIN OPERADOR O ON O.CDOPERADOR = W.CDOPERADOR"
                         "  LEFT JOIN TIPOOPERAC T ON T.CDTIPOOPER = W.CDTIPOOPERWEB"
                         "  LEFT JOIN FILIAL F ON F.CDFILIAL = W.CDFILIAL"
                         "  LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = W.CDVENDEDOR"
                         "  LEFT JOIN MODPGTO M ON M.CDMODPGTO = W.CDMODPGTO"
                         " WHERE " +
                         filter.sql + " ORDER BY W.NRSEQWEBSERVICE",
                     filter.params, [&](SelectedRow& row) {
                         // A null secret holds no string and stays as it is. Nothing here catches
                         // a failure to open one, so a single unreadable secret ends the whole
                         // read instead of leaving out its row.
                         if (auto* sealed = std::get_if<std::string>(&row[secret]))
                             row[secret] = ctx.secrets.open(*sealed, context);
                         row[footer] = changeFooter(row[changed], row[synced], footer.size);
                     }));
}

// The names GetPedidoWeb joins in, such as NMOPERADOR and NMFILIAL, and the RODAPE text have no
// entry in the map: they are for reading, and only the codes are stored.
RpcResult SetPedidoWeb(MethodContext& ctx, const Args& args) {
    return appliedResult(applyDelta(ctx, pedidoWebTable(), args.delta()));
}

// Uses the same filter and order as GetPedidoWeb but selects four plain columns, so it needs no
// row hook and never opens the secret.
RpcResult GetWeb(MethodContext& ctx, const Args& args) {
    static const PacketSelect select(protocol::replies::kWebServiceChoices,
                                     {{"NRSEQWEBSERVICE", "W.NRSEQWEBSERVICE"},
                                      {"DSWEBSERVICE", "W.DSWEBSERVICE"},
                                      {"CDPRECOBASE", "W.CDPRECOBASE"},
                                      {"DSPRECOBASE", "P.DSPRECOBASE"}});
    const auto filter = codeFilter("W.NRSEQWEBSERVICE", args.text("webService"));
    return packetResult(
        selectPacket(ctx, select,
                     "SELECT " + select.list() +
                         "  FROM PEDIDOWEB W LEFT JOIN PRECOBASE P ON P.CDPRECOBASE = W.CDPRECOBASE"
                         " WHERE " +
                         filter.sql + " ORDER BY W.NRSEQWEBSERVICE",
                     filter.params));
}

}  // namespace pedweb::server::methods
