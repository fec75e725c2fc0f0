// Payment modes of a web service (WSMODPGTO) and the lookup lists of payment
// modes, receipt types, payment forms and price tables.
#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {
namespace {

const TableMap& modeTable() {
    const ReplyColumns reply(protocol::replies::kWebServicePaymentModes);
    static const TableMap map{
        "WSMODPGTO",
        {reply("NRSEQWEBSERVICE", ColumnRole::Key), reply("CDMODPGTO", ColumnRole::Key),
         reply("CDMODEXTERNO"), reply("CDTIPORECE", ColumnRole::Stored, "TIPORECE"),
         reply("VRTAXAADMI"), reply("NRDIASADMI"),
         reply("CDFORMPGTO", ColumnRole::Stored, "FORMPGTO")},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) {
            return "da modalidade de pagamento " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

RpcResult priceTables(MethodContext& ctx, const std::string& code) {
    static const PacketSelect select(
        protocol::replies::kPriceTables,
        {{"CDPRECOBASE", "CDPRECOBASE"}, {"DSPRECOBASE", "DSPRECOBASE"}});
    const auto filter = codeFilter("CDPRECOBASE", code);
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() + " FROM PRECOBASE WHERE " + filter.sql + " ORDER BY CDPRECOBASE",
        filter.params));
}

}  // namespace

RpcResult getModPedWeb(MethodContext& ctx, const Params& p) {
    static const PacketSelect select(protocol::replies::kWebServicePaymentModes,
                                     {{"NRSEQWEBSERVICE", "W.NRSEQWEBSERVICE"},
                                      {"CDMODPGTO", "W.CDMODPGTO"},
                                      {"DSMODPGTO", "M.DSMODPGTO"},
                                      {"CDMODEXTERNO", "W.CDMODEXTERNO"},
                                      {"CDTIPORECE", "W.CDTIPORECE"},
                                      {"NMTIPORECE", "T.NMTIPORECE"},
                                      {"IDTIPORECE", "T.IDTIPORECE"},
                                      {"VRTAXAADMI", "W.VRTAXAADMI"},
                                      {"NRDIASADMI", "W.NRDIASADMI"},
                                      {"CDFORMPGTO", "W.CDFORMPGTO"},
                                      {"RODAPE", "NULL"},
                                      {"NMFORMPGTO", "F.NMFORMPGTO"},
                                      {"IDTPFORPGTOMOD", "M.IDTPFORPGTOMOD"}},
                                     {{"DTULTALT", "W.DTULTALT"}});
    const auto footer = select.column("RODAPE");
    const auto receiptType = select.column("CDTIPORECE");
    const auto receiptName = select.column("NMTIPORECE");
    const auto changed = select.hookColumn("DTULTALT");
    const auto filter = codeFilter("W.CDMODPGTO", textArg(p, 1));
    const auto params = filter.after({textArg(p, 0)});
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() +
            "  FROM WSMODPGTO W"
            "  JOIN MODPGTO M ON M.CDMODPGTO = W.CDMODPGTO"
            "  LEFT JOIN TIPORECE T ON T.CDTIPORECE = W.CDTIPORECE"
            "  LEFT JOIN FORMPGTO F ON F.CDFORMPGTO = W.CDFORMPGTO"
            " WHERE W.NRSEQWEBSERVICE = ? AND " +
            filter.sql + " ORDER BY W.CDMODPGTO",
        params, [&](SelectedRow& row) {
            const std::string receipt = row.text(receiptType).empty()
                                            ? "sem tipo de recebimento"
                                            : "recebimento " + std::string(row.text(receiptName));
            const std::string stamp =
                stamped("Alterada em ", row[changed], "Sem alteração registrada");
            row[footer] = fitFooter({stamp + " · " + receipt, stamp}, footer.size);
        }));
}

RpcResult setModWeb(MethodContext& ctx, const Params& p) {
    return appliedResult(applyDelta(ctx, modeTable(), deltaArg(p, 0)));
}

RpcResult getMod(MethodContext& ctx, const Params& p) {
    static const PacketSelect select(
        protocol::replies::kPaymentModeChoices,
        {{"IDMARCADO", "'N'"}, {"CDMODPGTO", "CDMODPGTO"}, {"DSMODPGTO", "DSMODPGTO"}});
    const auto filter = codeFilter("CDMODPGTO", textArg(p, 0));
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() + " FROM MODPGTO WHERE " + filter.sql + " ORDER BY CDMODPGTO",
        filter.params));
}

RpcResult getTipoRece(MethodContext& ctx, const Params& p) {
    static const PacketSelect select(protocol::replies::kReceiptTypes,
                                     {{"CDTIPORECE", "CDTIPORECE"},
                                      {"NMTIPORECE", "NMTIPORECE"},
                                      {"IDTIPORECE", "IDTIPORECE"},
                                      {"VRTAXAADMI", "VRTAXAADMI"},
                                      {"NRDIASADMI", "NRDIASADMI"}});
    const auto filter = codeFilter("CDTIPORECE", textArg(p, 0));
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() + " FROM TIPORECE WHERE " + filter.sql + " ORDER BY CDTIPORECE",
        filter.params));
}

RpcResult getFormPgto(MethodContext& ctx, const Params& p) {
    static const PacketSelect select(protocol::replies::kPaymentForms,
                                     {{"CDFORMPGTO", "CDFORMPGTO"}, {"NMFORMPGTO", "NMFORMPGTO"}});
    const auto filter = codeFilter("CDFORMPGTO", textArg(p, 0));
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() + " FROM FORMPGTO WHERE " + filter.sql + " ORDER BY CDFORMPGTO",
        filter.params));
}

RpcResult getPrecoBase(MethodContext& ctx, const Params& p) {
    return priceTables(ctx, textArg(p, 0));
}
RpcResult getPreco(MethodContext& ctx, const Params& p) {
    return priceTables(ctx, textArg(p, 0));
}

}  // namespace pedweb::server::methods
