// The orders part of a run: the web service's start (set once, on its first
// run), the window of this pull, and the cutoff the next one starts from.
#include "OrderStore.h"
#include "Steps.h"
#include "StoreRows.h"
#include "SyncLog.h"

namespace pedweb::sync {
namespace {

// The shop's clock now, as its answer to a one-order read says; this
// machine's clock only when the shop gives no Date.
std::time_t shopNow(StepContext& ctx) {
    try {
        if (const auto when = shopTimeOf(ctx.shop.get("orders", {{"per_page", "1"}}))) return *when;
    } catch (const ShopError& e) {
        if (e.fatal()) throw;
    }
    return std::time(nullptr);
}

}  // namespace

std::string receiveOrders(StepContext& ctx, const OrderRunOptions& options) {
    if (ctx.ws.branch.empty()) {
        ctx.log.error("web-service " + ctx.ws.number, "sem filial padrão: os pedidos do site não podem ser recebidos");
        return "";
    }
    OrderSettings settings = loadOrderSettings(ctx.db, ctx.ws.number);
    const std::string lastText = lastOrderCutoff(ctx.db, ctx.ws.number);
    const std::optional<std::time_t> lastCutoff = lastText.empty() ? std::nullopt : instantOfGmt(lastText);
    const bool hasLast = lastCutoff.has_value();
    const std::time_t last = lastCutoff.value_or(0);
    if (!settings.start) {
        // The first run: orders created before the start are history. A web
        // service that an earlier version already synced (its history is in)
        // starts a day before its last cutoff, which came from this
        // machine's clock then: an order that clock made it miss still comes.
        const std::time_t start = options.since ? *options.since
                                  : hasLast     ? last - 86400
                                                : shopNow(ctx);
        saveOrderStart(ctx.db, ctx.ws.number, start);
        settings.start = start;
        ctx.progress << ctx.ws.number << ": pedidos criados a partir de " << gmtText(start)
                     << " (UTC) na loja\n";
    } else if (options.since) {
        ctx.progress << ctx.ws.number << ": o início já estava definido em " << gmtText(*settings.start)
                     << " (UTC); --since não o altera\n";
    }
    OrderWindow window;
    if (hasLast)
        window.modifiedAfter = last - options.overlapSeconds;
    else
        window.createdAfter = *settings.start - 1;
    const std::time_t start = *settings.start;
    OrderStore store(ctx.db, ctx.ws, std::move(settings), options.zone);
    const PullOutcome pulled = pullOrders(ctx, window, store);
    if (pulled.beforeStart > 0)
        ctx.progress << ctx.ws.number << ": " << pulled.beforeStart
                     << " pedidos criados antes do início não foram importados\n";
    if (!pulled.complete) return "";
    // The next pull starts from the shop's time: the latest change this pull
    // saw, no later than the shop's clock when it began (an order changed on
    // an earlier page while the later ones were read is not skipped); the
    // overlap of the next pull covers stamps written a little out of order.
    std::optional<std::time_t> cutoff = pulled.latestChange;
    if (cutoff && pulled.shopTime && *pulled.shopTime < *cutoff) cutoff = pulled.shopTime;
    const std::time_t previous = hasLast ? last : start;
    std::time_t next = cutoff && *cutoff > previous ? *cutoff : previous;
    // Never past the shop's clock: a cutoff an earlier version took from
    // this machine's clock, ahead of the shop's, is brought back to it.
    if (pulled.shopTime && *pulled.shopTime < next) next = *pulled.shopTime;
    return gmtText(next);
}

}  // namespace pedweb::sync
