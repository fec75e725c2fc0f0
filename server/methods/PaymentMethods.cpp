// Payment modes of a web service (WSMODPGTO) and the lookup lists of payment
// modes, receipt types, payment forms and price tables.
#include "../PacketQuery.h"
#include "Methods.h"

namespace pedweb::server::methods {
namespace {

using data::FieldType;

const TableMap& modeTable() {
    static const TableMap map{
        "WSMODPGTO",
        {{"NRSEQWEBSERVICE", "NRSEQWEBSERVICE", FieldType::Text, 4, ColumnRole::Key},
         {"CDMODPGTO", "CDMODPGTO", FieldType::Text, 5, ColumnRole::Key},
         {"CDMODEXTERNO", "CDMODEXTERNO", FieldType::Text, 20},
         {"CDTIPORECE", "CDTIPORECE", FieldType::Text, 3, ColumnRole::Stored, "TIPORECE"},
         {"VRTAXAADMI", "VRTAXAADMI", FieldType::Float, 0},
         {"NRDIASADMI", "NRDIASADMI", FieldType::Text, 3},
         {"CDFORMPGTO", "CDFORMPGTO", FieldType::Text, 2, ColumnRole::Stored, "FORMPGTO"}},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) {
            return "da modalidade de pagamento " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

RpcResult priceTables(MethodContext& ctx, const std::string& code) {
    const auto filter = codeFilter("CDPRECOBASE", code);
    return packetResult(selectPacket(ctx.db,
                                     {textField("CDPRECOBASE", 2), textField("DSPRECOBASE", 30)},
                                     "SELECT CDPRECOBASE, DSPRECOBASE FROM PRECOBASE WHERE " +
                                         filter.sql + " ORDER BY CDPRECOBASE",
                                     filter.params));
}

}  // namespace

RpcResult getModPedWeb(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("W.CDMODPGTO", textArg(p, 1));
    const auto params = filter.after({textArg(p, 0)});
    return packetResult(selectPacket(
        ctx.db,
        {textField("NRSEQWEBSERVICE", 4), textField("CDMODPGTO", 5), textField("DSMODPGTO", 100),
         textField("CDMODEXTERNO", 20), textField("CDTIPORECE", 3), textField("NMTIPORECE", 40),
         textField("IDTIPORECE", 1), floatField("VRTAXAADMI"), textField("NRDIASADMI", 3),
         textField("CDFORMPGTO", 2), textField("RODAPE", 106), textField("NMFORMPGTO", 30),
         textField("IDTPFORPGTOMOD", 1)},
        "SELECT W.NRSEQWEBSERVICE, W.CDMODPGTO, M.DSMODPGTO, W.CDMODEXTERNO, W.CDTIPORECE,"
        "       T.NMTIPORECE, T.IDTIPORECE, W.VRTAXAADMI, W.NRDIASADMI, W.CDFORMPGTO,"
        "       NULL AS RODAPE, F.NMFORMPGTO, M.IDTPFORPGTOMOD, W.DTULTALT"
        "  FROM WSMODPGTO W"
        "  JOIN MODPGTO M ON M.CDMODPGTO = W.CDMODPGTO"
        "  LEFT JOIN TIPORECE T ON T.CDTIPORECE = W.CDTIPORECE"
        "  LEFT JOIN FORMPGTO F ON F.CDFORMPGTO = W.CDFORMPGTO"
        " WHERE W.NRSEQWEBSERVICE = ? AND " +
            filter.sql + " ORDER BY W.CDMODPGTO",
        params, [](const sql::SqlStatement& row, std::vector<data::Value>& values) {
            const std::string receipt = row.isNull(4) || row.text(4).empty()
                                            ? "sem tipo de recebimento"
                                            : "recebimento " + std::string(row.text(5));
            const std::string stamp =
                stamped("Alterada em ", row.value(13), "Sem alteração registrada");
            values[10] = fitFooter({stamp + " · " + receipt, stamp}, 106);
        }));
}

RpcResult setModWeb(MethodContext& ctx, const Params& p) {
    return appliedResult(applyDelta(ctx, modeTable(), deltaArg(p, 0)));
}

RpcResult getMod(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("CDMODPGTO", textArg(p, 0));
    return packetResult(selectPacket(
        ctx.db, {textField("IDMARCADO", 1), textField("CDMODPGTO", 5), textField("DSMODPGTO", 100)},
        "SELECT 'N' AS IDMARCADO, CDMODPGTO, DSMODPGTO FROM MODPGTO WHERE " + filter.sql +
            " ORDER BY CDMODPGTO",
        filter.params));
}

RpcResult getTipoRece(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("CDTIPORECE", textArg(p, 0));
    return packetResult(selectPacket(
        ctx.db,
        {textField("CDTIPORECE", 3), textField("NMTIPORECE", 40), textField("IDTIPORECE", 1),
         floatField("VRTAXAADMI"), textField("NRDIASADMI", 3)},
        "SELECT CDTIPORECE, NMTIPORECE, IDTIPORECE, VRTAXAADMI, NRDIASADMI FROM TIPORECE"
        " WHERE " +
            filter.sql + " ORDER BY CDTIPORECE",
        filter.params));
}

RpcResult getFormPgto(MethodContext& ctx, const Params& p) {
    const auto filter = codeFilter("CDFORMPGTO", textArg(p, 0));
    return packetResult(selectPacket(
        ctx.db, {textField("CDFORMPGTO", 2), textField("NMFORMPGTO", 30)},
        "SELECT CDFORMPGTO, NMFORMPGTO FROM FORMPGTO WHERE " + filter.sql + " ORDER BY CDFORMPGTO",
        filter.params));
}

RpcResult getPrecoBase(MethodContext& ctx, const Params& p) {
    return priceTables(ctx, textArg(p, 0));
}
RpcResult getPreco(MethodContext& ctx, const Params& p) {
    return priceTables(ctx, textArg(p, 0));
}

}  // namespace pedweb::server::methods
