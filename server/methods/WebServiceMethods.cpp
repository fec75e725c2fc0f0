// Web-service parameter records (PEDIDOWEB).
#include "../PacketQuery.h"
#include "Methods.h"

namespace pedweb::server::methods {
namespace {

using data::FieldType;

std::vector<data::FieldSpec> pedidoWebFields() {
    return {textField("NRSEQWEBSERVICE", 4),   textField("DSWEBSERVICE", 50),
            textField("DSWEBSERVICEURL", 100), textField("DSCHAVECLIENTE", 100),
            textField("DSSENHACLIENTE", 100),  textField("CDPRECOBASE", 2),
            textField("DSPRECOBASE", 30),      textField("CDOPERADOR", 12),
            textField("NMOPERADOR", 40),       textField("IDTIPOOPERWEB", 1),
            textField("CDTIPOOPERWEB", 2),     textField("NMTIPOOPER", 30),
            textField("CDFILIAL", 4),          textField("NMFILIAL", 30),
            textField("CDVENDEDOR", 4),        textField("NMRAZSOCVEN", 50),
            textField("CDMODPGTO", 5),         textField("DSMODPGTO", 100),
            textField("RODAPE", 55),           textField("IDUTTABELAAUX", 1),
            textField("IDTIPOPEDIDOWEB", 1)};
}

}  // namespace

const TableMap& pedidoWebTable() {
    static const TableMap map{
        "PEDIDOWEB",
        {{"NRSEQWEBSERVICE", "NRSEQWEBSERVICE", FieldType::Text, 4, ColumnRole::Key},
         {"DSWEBSERVICE", "DSWEBSERVICE", FieldType::Text, 50},
         {"DSWEBSERVICEURL", "DSWEBSERVICEURL", FieldType::Text, 100},
         {"DSCHAVECLIENTE", "DSCHAVECLIENTE", FieldType::Text, 100},
         {"DSSENHACLIENTE", "DSSENHACIFRADA", FieldType::Text, 100, ColumnRole::Secret},
         {"CDPRECOBASE", "CDPRECOBASE", FieldType::Text, 2, ColumnRole::Stored, "PRECOBASE"},
         {"CDOPERADOR", "CDOPERADOR", FieldType::Text, 12, ColumnRole::Stored, "OPERADOR"},
         {"IDTIPOOPERWEB", "IDTIPOOPERWEB", FieldType::Text, 1},
         {"CDTIPOOPERWEB", "CDTIPOOPERWEB", FieldType::Text, 2},
         {"CDFILIAL", "CDFILIAL", FieldType::Text, 4, ColumnRole::Stored, "FILIAL"},
         {"CDVENDEDOR", "CDVENDEDOR", FieldType::Text, 4, ColumnRole::Stored, "VENDEDOR"},
         {"CDMODPGTO", "CDMODPGTO", FieldType::Text, 5, ColumnRole::Stored, "MODPGTO"},
         {"IDUTTABELAAUX", "IDUTTABELAAUX", FieldType::Text, 1},
         {"IDTIPOPEDIDOWEB", "IDTIPOPEDIDOWEB", FieldType::Text, 1}},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) { return "do web-service " + key[0]; }};
    return map;
}

RpcResult getPedidoWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("W.NRSEQWEBSERVICE", textArg(p, 0));
    const auto fields = pedidoWebFields();
    const int secret = fieldIndex(fields, "DSSENHACLIENTE");
    const int footer = fieldIndex(fields, "RODAPE");
    const std::string context = secretContext(pedidoWebTable(), pedidoWebTable().columns[4]);
    const int extra = static_cast<int>(fields.size());
    return packetResult(selectPacket(
        ctx.db, fields,
        "SELECT W.NRSEQWEBSERVICE, W.DSWEBSERVICE, W.DSWEBSERVICEURL, W.DSCHAVECLIENTE,"
        "       W.DSSENHACIFRADA, W.CDPRECOBASE, P.DSPRECOBASE, W.CDOPERADOR, O.NMOPERADOR,"
        "       W.IDTIPOOPERWEB, W.CDTIPOOPERWEB, T.NMTIPOOPER, W.CDFILIAL, F.NMFILIAL,"
        "       W.CDVENDEDOR, V.NMRAZSOCVEN, W.CDMODPGTO, M.DSMODPGTO, NULL AS RODAPE,"
        "       W.IDUTTABELAAUX, W.IDTIPOPEDIDOWEB, W.DTULTALT, W.DTULTSINC"
        "  FROM PEDIDOWEB W"
        "  LEFT JOIN PRECOBASE P ON P.CDPRECOBASE = W.CDPRECOBASE"
        "  LEFT JOIN OPERADOR O ON O.CDOPERADOR = W.CDOPERADOR"
        "  LEFT JOIN TIPOOPERAC T ON T.CDTIPOOPER = W.CDTIPOOPERWEB"
        "  LEFT JOIN FILIAL F ON F.CDFILIAL = W.CDFILIAL"
        "  LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = W.CDVENDEDOR"
        "  LEFT JOIN MODPGTO M ON M.CDMODPGTO = W.CDMODPGTO"
        " WHERE " +
            filter.sql + " ORDER BY W.NRSEQWEBSERVICE",
        filter.params, [&](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            if (auto* sealed = std::get_if<std::string>(&values[secret]))
                values[secret] = ctx.secrets.open(*sealed, context);
            values[footer] = changeFooter(row.value(extra), row.value(extra + 1), 55);
        }));
}

RpcResult setPedidoWeb(MethodContext& ctx, const Params& p) {
    return appliedResult(applyDelta(ctx, pedidoWebTable(), deltaArg(p, 0)));
}

RpcResult getWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("W.NRSEQWEBSERVICE", textArg(p, 0));
    return packetResult(
        selectPacket(ctx.db,
                     {textField("NRSEQWEBSERVICE", 4), textField("DSWEBSERVICE", 50),
                      textField("CDPRECOBASE", 2), textField("DSPRECOBASE", 30)},
                     "SELECT W.NRSEQWEBSERVICE, W.DSWEBSERVICE, W.CDPRECOBASE, P.DSPRECOBASE"
                     "  FROM PEDIDOWEB W LEFT JOIN PRECOBASE P ON P.CDPRECOBASE = W.CDPRECOBASE"
                     " WHERE " +
                         filter.sql + " ORDER BY W.NRSEQWEBSERVICE",
                     filter.params));
}

}  // namespace pedweb::server::methods
