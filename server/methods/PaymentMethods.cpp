// Payment modes of a web service (WSMODPGTO) and the lookup lists of payment
// modes, receipt types, payment forms and price tables.
#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {
namespace {

// Describes how SetModWeb writes a payment mode. Only WSMODPGTO's own columns are listed; the
// names that GetModPedWeb joins in from other tables are left out. The columns are looked up in
// the same reply declaration that GetModPedWeb answers with, so a column renamed there has to be
// renamed here too.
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
            // The key values follow the order of the Key columns above: key[0] is the web service
            // and key[1] the payment mode. Reordering those columns without changing this text
            // would swap the two in the message.
            return "da modalidade de pagamento " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

// A master table's rows of one code, or all of them for "T", in code order.
RpcResult codeList(MethodContext& ctx, const PacketSelect& select, std::string_view table,
                   std::string_view codeColumn, const std::string& code) {
    // The table and column names are joined into the SQL text, so callers pass literals, while the
    // values for the requested code travel in filter.params. WHERE is written in every case, which
    // means filter.sql has to be a complete condition even when "T" asks for all rows.
    const auto filter = codeFilter(codeColumn, code);
    return packetResult(selectPacket(ctx, select,
                                     "SELECT " + select.list() + " FROM " + std::string(table) +
                                         " WHERE " + filter.sql + " ORDER BY " +
                                         std::string(codeColumn),
                                     filter.params));
}

// Serves both GetPrecoBase and GetPreco, two methods of the protocol that give the same reply, so
// a change here reaches both.
RpcResult priceTables(MethodContext& ctx, const std::string& code) {
    static const PacketSelect select(
        protocol::replies::kPriceTables,
        {{"CDPRECOBASE", "CDPRECOBASE"}, {"DSPRECOBASE", "DSPRECOBASE"}});
    return codeList(ctx, select, "PRECOBASE", "CDPRECOBASE", code);
}

}  // namespace

RpcResult GetModPedWeb(MethodContext& ctx, const Args& args) {
    // DTULTALT is a hook column because only the footer needs it. The fee and the days
    // (VRTAXAADMI, NRDIASADMI) are read from W, the web service's own values, and not from the
    // receipt type, which has columns of the same names.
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
    const auto filter = codeFilter("W.CDMODPGTO", args.text("paymentMode"));
    // The web service's placeholder stands before the filter in the SQL, so its value has to lead
    // the list.
    const auto params = filter.after({args.text("webService")});
    // MODPGTO is joined strictly, so a mode without a master row is not listed. The receipt type
    // and the payment form are optional, and their LEFT JOINs keep a mode that has neither, with
    // null names.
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
            // The choice depends on the code stored in WSMODPGTO and not on the joined name, so
            // "sem tipo de recebimento" means that no type was set for the mode.
            const std::string receipt = row.text(receiptType).empty()
                                            ? "sem tipo de recebimento"
                                            : "recebimento " + std::string(row.text(receiptName));
            const std::string stamp =
                stamped("Alterada em ", row[changed], "Sem alteração registrada");
            // Two candidates are offered, the fuller one first: the date with the receipt type,
            // and then the date alone for a footer column too short for both. Keep them in that
            // order, from long to short.
            row[footer] = fitFooter({stamp + " · " + receipt, stamp}, footer.size);
        }));
}

RpcResult SetModWeb(MethodContext& ctx, const Args& args) {
    // The reply carries the number of rows applied, as in the other delta handlers, and not a
    // fresh packet; a client that wants the stored values has to call GetModPedWeb again.
    return appliedResult(applyDelta(ctx, modeTable(), args.delta()));
}

RpcResult GetMod(MethodContext& ctx, const Args& args) {
    // IDMARCADO is the constant 'N' and no column of MODPGTO, so every choice arrives unmarked.
    static const PacketSelect select(
        protocol::replies::kPaymentModeChoices,
        {{"IDMARCADO", "'N'"}, {"CDMODPGTO", "CDMODPGTO"}, {"DSMODPGTO", "DSMODPGTO"}});
    return codeList(ctx, select, "MODPGTO", "CDMODPGTO", args.text("paymentMode"));
}

RpcResult GetTipoRece(MethodContext& ctx, const Args& args) {
    // Here VRTAXAADMI and NRDIASADMI are the receipt type's own values, read from TIPORECE;
    // GetModPedWeb returns those kept for each web service in WSMODPGTO.
    static const PacketSelect select(protocol::replies::kReceiptTypes,
                                     {{"CDTIPORECE", "CDTIPORECE"},
                                      {"NMTIPORECE", "NMTIPORECE"},
                                      {"IDTIPORECE", "IDTIPORECE"},
                                      {"VRTAXAADMI", "VRTAXAADMI"},
                                      {"NRDIASADMI", "NRDIASADMI"}});
    return codeList(ctx, select, "TIPORECE", "CDTIPORECE", args.text("receiptType"));
}

RpcResult GetFormPgto(MethodContext& ctx, const Args& args) {
    // The select's columns carry no table prefix because codeList reads a single table without an
    // alias. A column that needed a join could not be added through codeList.
    static const PacketSelect select(protocol::replies::kPaymentForms,
                                     {{"CDFORMPGTO", "CDFORMPGTO"}, {"NMFORMPGTO", "NMFORMPGTO"}});
    return codeList(ctx, select, "FORMPGTO", "CDFORMPGTO", args.text("paymentForm"));
}

RpcResult GetPrecoBase(MethodContext& ctx, const Args& args) {
    return priceTables(ctx, args.text("priceTable"));
}
RpcResult GetPreco(MethodContext& ctx, const Args& args) {
    return priceTables(ctx, args.text("priceTable"));
}

}  // namespace pedweb::server::methods
