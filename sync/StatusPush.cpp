// Orders the host invoiced ("F") or cancelled ("C") set back on the shop:
// `completed` or `cancelled` through orders/batch, then an order note saying
// so. What the shop accepted is remembered per order (IDSITENVIADA, then
// IDNOTAENVIADA), so each is sent once; a failure is logged and the next
// run tries again. A note whose answer was lost ("T") is looked for among
// the order's notes before it is sent again. Only orders the connector
// received from the shop (IDSITSITE set) are sent back.
#include "BatchPush.h"
#include "OrderSettings.h"
#include "Steps.h"
#include "StoreRows.h"

namespace pedweb::sync {
namespace {

// One WSPEDIDO row still owing something to the shop. `sent` and `note` mirror IDSITENVIADA and
// IDNOTAENVIADA; sendStatuses updates them in memory after its commit, which is how the note pass
// of the same run learns what the shop has just accepted.
struct StatusWork {
    std::string branch, nr, siteId, letter, sent, note;
};

std::string shopStatusOf(const std::string& letter) { return letter == "F" ? "completed" : "cancelled"; }

// This text is also the key by which sendNote recognises a note already on the shop, by exact
// comparison. After a change of wording, a note left at "T" under the old one would not be found
// and would go out twice.
std::string noteText(const StatusWork& w) {
    return std::string(w.letter == "F" ? "Pedido faturado no ERP" : "Pedido cancelado no ERP") + " (pedido " +
           w.nr + " da filial " + w.branch + ").";
}

// Three cases make an order due: invoiced and not yet sent as such, cancelled here while IDSITSITE
// is not 'C', or status accepted but note not at 'S'. An order sent as 'F' and cancelled later
// comes back through the second case, since 'F' differs from 'C'. The rows are copied out and the
// read transaction ends before any shop request is made.
std::vector<StatusWork> due(sql::SqlConnection& db, const std::string& ws) {
    sql::SqlTransaction tx(db, sql::SqlTransaction::Mode::Read);
    auto rows = db.prepare(
        "SELECT CDFILIAL, NRPEDIDO, CDPEDEXTERNO, IDSITPEDIDO, IDSITENVIADA, IDNOTAENVIADA FROM WSPEDIDO"
        " WHERE NRSEQWEBSERVICE = ? AND CDPEDEXTERNO IS NOT NULL AND IDSITSITE IS NOT NULL AND ("
        "   (IDSITPEDIDO = 'F' AND COALESCE(IDSITENVIADA, '') <> 'F')"
        "   OR (IDSITPEDIDO = 'C' AND COALESCE(IDSITSITE, 'C') <> 'C' AND COALESCE(IDSITENVIADA, '') <> 'C')"
        "   OR (IDSITPEDIDO IN ('F', 'C') AND IDSITENVIADA = IDSITPEDIDO AND COALESCE(IDNOTAENVIADA, '') <> 'S'))"
        " ORDER BY NRPEDIDO, CDFILIAL");
    rows->bindAll({ws});
    std::vector<StatusWork> work;
    while (rows->step())
        work.push_back({textAt(*rows, 0), textAt(*rows, 1), textAt(*rows, 2), textAt(*rows, 3), textAt(*rows, 4),
                        textAt(*rows, 5)});
    rows.reset();
    tx.commit();
    return work;
}

// `column` is joined into the SQL text, so it must be a name fixed in the code; the value and the
// keys are bound. The mark commits on its own and stands whatever the next request does.
void mark(sql::SqlConnection& db, const std::string& ws, const StatusWork& w, const char* column,
          const std::string& value) {
    sql::SqlTransaction tx(db);
    db.execute(std::string("UPDATE WSPEDIDO SET ") + column +
                   " = ? WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
               {value, ws, w.branch, w.nr});
    tx.commit();
}

std::string objectOf(const StatusWork& w) { return "pedido " + w.nr + " (site " + w.siteId + ")"; }

void sendStatuses(StepContext& ctx, std::vector<StatusWork*> batch) {
    Json updates = Json::array();
    for (const StatusWork* w : batch) {
        Json item = {{"status", shopStatusOf(w->letter)}};
        // stoll throws on text that does not start with a number or is too large for a long long;
        // such an id goes out as the text it is.
        try {
            item["id"] = std::stoll(w->siteId);
        } catch (const std::exception&) {
            item["id"] = w->siteId;
        }
        updates.push_back(item);
    }
    ShopReply reply;
    try {
        reply = ctx.shop.post("orders/batch", [&](int) { return Json{{"update", updates}}; });
    } catch (const ShopError& e) {
        // A fatal error leaves through here and ends the run. After any other, nothing is marked
        // for the batch, so due selects the same orders again next time.
        if (e.fatal()) throw;
        for (const StatusWork* w : batch) ctx.log.error(objectOf(*w), e.what());
        return;
    }
    // A reply that is no object, or has no "update", becomes an empty list, and each order of the
    // batch is then logged as unanswered.
    const Json answers = reply.body.is_object() ? reply.body.value("update", Json::array()) : Json::array();
    // Answers are matched by shop id, not by position, so a missing or reordered answer cannot be
    // credited to another order.
    for (StatusWork* w : batch) {
        const Json* answer = nullptr;
        for (const Json& a : answers)
            if (siteIdOf(a) == w->siteId) answer = &a;
        if (!answer) {
            ctx.log.error(objectOf(*w), "a loja não respondeu pela situação deste pedido");
        } else if (answer->contains("error")) {
            ctx.log.error(objectOf(*w), "a loja recusou a situação " + shopStatusOf(w->letter) + ": " +
                                           refusalText(*answer));
        } else {
            // Each accepted order commits separately, so a later failure keeps those already
            // recorded. The note goes back to 'N' in the same statement because it belongs to the
            // new status: an order at F/S that is then cancelled becomes C/N, where a leftover 'S'
            // would suppress the cancellation note.
            sql::SqlTransaction tx(ctx.db);
            ctx.db.execute(
                "UPDATE WSPEDIDO SET IDSITENVIADA = ?, IDNOTAENVIADA = 'N'"
                " WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
                {w->letter, ctx.ws.number, w->branch, w->nr});
            tx.commit();
            w->sent = w->letter;
            w->note = "N";
        }
    }
}

// Takes the note from "N" or empty through "T" to "S". If the lookup itself fails the row stays at
// "T", so the next run looks again before posting.
void sendNote(StepContext& ctx, StatusWork& w) {
    const std::string route = "orders/" + w.siteId + "/notes";
    const std::string text = noteText(w);
    try {
        if (w.note == "T") {
            // Sent before without a known outcome: look before sending again.
            const ShopReply notes = ctx.shop.get(route);
            if (notes.body.is_array())
                for (const Json& n : notes.body)
                    if (n.is_object() && n.value("note", std::string()) == text) {
                        mark(ctx.db, ctx.ws.number, w, "IDNOTAENVIADA", "S");
                        return;
                    }
        }
        // "T" is committed before the post. If the process dies or the answer is lost, the row
        // still says the outcome is unknown; marking only afterwards would leave "N", and a note
        // that did arrive would be posted a second time.
        mark(ctx.db, ctx.ws.number, w, "IDNOTAENVIADA", "T");
        ctx.shop.post(route, [&](int) { return Json{{"note", text}, {"customer_note", false}}; });
        mark(ctx.db, ctx.ws.number, w, "IDNOTAENVIADA", "S");
    } catch (const ShopError& e) {
        if (e.fatal()) throw;
        ctx.log.error(objectOf(w), "nota do pedido não enviada: " + std::string(e.what()));
    }
}

}  // namespace

void pushOrderStatuses(StepContext& ctx) {
    std::vector<StatusWork> work = due(ctx.db, ctx.ws.number);
    if (work.empty()) return;
    // These point into `work`, which must not grow or be reordered from here on: the pointers
    // would dangle, and the note pass relies on seeing the changes made through them.
    std::vector<StatusWork*> statuses;
    for (StatusWork& w : work)
        if (w.sent != w.letter) statuses.push_back(&w);
    for (std::size_t at = 0; at < statuses.size(); at += kBatchSize) {
        // The end is capped at the list's size: with 250 orders and batches of 100 the ranges are
        // 0–100, 100–200 and 200–250.
        const auto end = statuses.begin() + static_cast<long>(std::min(statuses.size(), at + kBatchSize));
        sendStatuses(ctx, std::vector<StatusWork*>(statuses.begin() + static_cast<long>(at), end));
        ctx.lock.renew();
    }
    int notes = 0;
    // Notes follow only a status the shop has accepted. A refused order still has `sent` different
    // from `letter` and is passed over, while one accepted in an earlier run but lacking its note
    // is taken up here.
    for (StatusWork& w : work)
        if (w.sent == w.letter && w.note != "S") {
            sendNote(ctx, w);
            ++notes;
        }
    ctx.progress << ctx.ws.number << ": situação devolvida à loja de " << statuses.size() << " pedidos, "
                 << notes << " notas\n";
}

}  // namespace pedweb::sync
