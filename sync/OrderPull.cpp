// Orders created or changed on the site, read page by page and stored one
// by one through the order store. The window of each pull comes from the
// shop's own time, never from this machine's clock.
#include "OrderStore.h"
#include "PageGuard.h"
#include "ShopOrder.h"
#include "Steps.h"
#include "StoreRows.h"
#include "data/Utf8.h"

namespace pedweb::sync {
namespace {

constexpr int kPageSize = 100;

// How an order is named in the sync log: its site id as sent, cut to fit,
// even when it is not one the store could keep.
std::string orderLabelOf(const Json& order) {
    if (!order.is_object() || !order.contains("id")) return "?";
    const Json& id = order["id"];
    if (id.is_number_integer()) return std::to_string(id.get<long long>());
    if (id.is_string()) return data::clipUtf8(id.get<std::string>(), 30);
    return "?";
}

}  // namespace

std::optional<std::time_t> shopTimeOf(const ShopReply& reply) {
    return reply.date.empty() ? std::nullopt : instantOfHttpDate(reply.date);
}

PullOutcome pullOrders(StepContext& ctx, const OrderWindow& window, OrderStore& store) {
    PullOutcome outcome;
    QueryParams base = {{"per_page", std::to_string(kPageSize)}, {"orderby", "id"}, {"order", "asc"}};
    if (window.modifiedAfter) base.emplace_back("modified_after", gmtText(*window.modifiedAfter));
    if (window.createdAfter) base.emplace_back("after", gmtText(*window.createdAfter));
    if (window.modifiedAfter || window.createdAfter) base.emplace_back("dates_are_gmt", "true");
    PageGuard guard(ctx.maxPages);
    for (long long page = 1;; ++page) {
        QueryParams params = base;
        params.emplace_back("page", std::to_string(page));
        ShopReply reply;
        try {
            reply = ctx.shop.get("orders", params);
        } catch (const ShopError& e) {
            if (e.fatal()) throw;
            ctx.log.error("pedidos, página " + std::to_string(page), e.what());
            return outcome;
        }
        if (!reply.body.is_array()) {
            ctx.log.error("pedidos, página " + std::to_string(page), "a loja não devolveu uma lista de pedidos");
            return outcome;
        }
        // The shop's clock when the pull began: nothing changed after it
        // has been missed by this pull.
        if (page == 1) outcome.shopTime = shopTimeOf(reply);
        ctx.progress << ctx.ws.number << ": pedidos, página " << page;
        if (reply.totalPages >= 0) ctx.progress << " de " << reply.totalPages;
        ctx.progress << " (" << reply.body.size() << ")\n";
        // More than was asked for is the shop's fault, and each would cost a
        // transaction: the page is refused whole.
        if (reply.body.size() > static_cast<std::size_t>(kPageSize)) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "a loja devolveu " + std::to_string(reply.body.size()) +
                              " pedidos numa página pedida com no máximo " + std::to_string(kPageSize));
            return outcome;
        }
        const PageGuard::Verdict verdict = guard.check(reply.body);
        if (verdict == PageGuard::Verdict::End) {
            outcome.complete = true;
            return outcome;
        }
        if (verdict == PageGuard::Verdict::Repeated) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "a loja repetiu pedidos de uma página anterior; a leitura parou aqui");
            return outcome;
        }
        bool complete = true;
        // Orders the answer's decoding left out are refused like any other
        // order that cannot be stored: logged, and the pull goes on.
        for (const auto& dropped : reply.dropped)
            ctx.log.error("pedido do site " + dropped.id, "não gravado: " + dropped.why);
        for (const Json& order : reply.body) {
            if (order.is_null()) continue;  // left out above
            const std::string object = "pedido do site " + orderLabelOf(order);
            try {
                const OrderStore::Result stored = store.store(order);
                if (stored.modified && (!outcome.latestChange || *stored.modified > *outcome.latestChange))
                    outcome.latestChange = stored.modified;
                if (stored.outcome == OrderStore::Outcome::Created ||
                    stored.outcome == OrderStore::Outcome::Updated)
                    ++ctx.log.counts().ordersPulled;
                if (stored.outcome == OrderStore::Outcome::BeforeStart) ++outcome.beforeStart;
                if (!stored.problem.empty()) ctx.log.error(object, stored.problem);
            } catch (const OrderRefused& e) {
                // Nothing of it is stored; the other orders go on.
                ctx.log.error(object, std::string("pedido recusado: ") + e.what());
            } catch (const std::exception& e) {
                complete = false;
                ctx.log.error(object, e.what());
            }
        }
        ctx.lock.renew();
        if (!complete) return outcome;
        const bool more = reply.totalPages >= 0 ? page < reply.totalPages
                                                : reply.body.size() == static_cast<std::size_t>(kPageSize);
        if (!more) {
            outcome.complete = true;
            return outcome;
        }
        if (!guard.mayAskAfter(page)) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "limite de " + std::to_string(guard.maxPages()) +
                              " páginas por execução atingido (--max-pages); os pedidos além dele não foram lidos");
            return outcome;
        }
    }
}

}  // namespace pedweb::sync
