#pragma once
// The batch loop the product and client pushes share: the objects due on the
// site go to its /batch route at most kBatchSize at a time, their creates
// marked as tried first (so that a run killed before the answer looks them
// up instead of creating them twice), each object's result settled on its
// own, and a refusal of the credentials taking the marks back.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SentState.h"
#include "Steps.h"
#include "server/SecretBox.h"

namespace pedweb::sync {

// The site id an item of a result or a listing carries (a number, or a
// text of digits), "" when none.
std::string siteIdOf(const Json& item);
// The text of an item the site refused: its message and its code.
std::string refusalText(const Json& item);
// The site id to go on with: the one stored on the row, else the one last
// sent; an id that is not a number is no id.
std::string knownSiteId(const std::string& stored, const std::string& lastSent);
// Changed in the store after it was last sent.
bool changedSinceSent(const std::optional<data::DateTime>& changedAt,
                      const std::optional<data::DateTime>& sentAt);

// What differs between the kinds of objects pushed. A `Work` has `code`,
// `externalId` ("" until the site gave one) and `tried` (a create was sent
// before without a known outcome).
template <class Work>
struct BatchKind {
    const char* route;     // "products/batch"
    const char* plural;    // "produtos", in the progress lines
    const char* singular;  // "produto", in the messages
    ObjectKind object;
    int RunCounts::*sent;  // counted for each object the site accepted
    std::function<std::string(const Work&)> describe;
    // Learns the site ids of works it does not know yet, where the site has them.
    std::function<void(const std::vector<Work*>&)> lookUp;
    // The item sent for a work; its id is in it when known.
    std::function<Json(const Work&)> item;
    // Stores what the site accepted, in one transaction.
    std::function<void(const Work&, const std::string& id)> storeAccepted;
    // A refused create whose error code holds this text is already on the
    // site: it is looked up and sent again as an update ("" for none).
    std::string alreadyThere;
    std::string alreadyThereNotFound;  // logged when the look-up finds nothing
    // Logged for each object of a batch whose item needed a secret that the
    // key does not open.
    std::string sealedRefused = "um segredo gravado não abre com esta chave de segredos";
};

template <class Work>
std::vector<Work*> sendBatch(StepContext& ctx, const BatchKind<Work>& kind, const std::vector<Work*>& batch) {
    std::vector<std::string> marked;
    for (const Work* w : batch)
        if (w->externalId.empty() && !w->tried) marked.push_back(w->code);
    TriedMarks marks(ctx.db, ctx.ws.number, kind.object, marked);
    std::vector<Work*> creates, updates, existing;
    ShopReply reply;
    try {
        reply = ctx.shop.post(kind.route, [&](int attempt) {
            // A failed attempt may have created some: look them up first.
            if (attempt > 1) kind.lookUp(batch);
            creates.clear();
            updates.clear();
            Json body = {{"create", Json::array()}, {"update", Json::array()}};
            for (Work* w : batch) {
                const bool create = w->externalId.empty();
                (create ? creates : updates).push_back(w);
                body[create ? "create" : "update"].push_back(kind.item(*w));
            }
            return body;
        });
    } catch (const ShopError& e) {
        if (e.fatal()) {
            marks.undo();
            throw;
        }
        for (const Work* w : batch) ctx.log.error(kind.describe(*w), e.what());
        return {};
    } catch (const server::SecretError&) {
        for (const Work* w : batch)
            ctx.log.error(kind.describe(*w), kind.sealedRefused);
        return {};
    }
    auto settle = [&](const char* part, const std::vector<Work*>& works) {
        const Json& results = reply.body.is_object() && reply.body.contains(part)
                                  ? reply.body[part] : Json::array();
        for (std::size_t i = 0; i < works.size(); ++i) {
            Work& w = *works[i];
            if (!results.is_array() || i >= results.size() || !results[i].is_object()) {
                ctx.log.error(kind.describe(w),
                              std::string("a loja não devolveu o resultado deste ") + kind.singular);
                continue;
            }
            const Json& result = results[i];
            if (result.contains("error")) {
                const Json& code = result["error"].is_object() && result["error"].contains("code")
                                       ? result["error"]["code"] : Json();
                if (!kind.alreadyThere.empty() && w.externalId.empty() && code.is_string() &&
                    code.get<std::string>().find(kind.alreadyThere) != std::string::npos) {
                    existing.push_back(&w);
                    continue;
                }
                ctx.log.error(kind.describe(w), refusalText(result));
                continue;
            }
            const std::string id = siteIdOf(result);
            if (id.empty()) {
                ctx.log.error(kind.describe(w), std::string("a loja não devolveu o código do ") + kind.singular);
                continue;
            }
            kind.storeAccepted(w, id);
            ++(ctx.log.counts().*kind.sent);
        }
    };
    settle("create", creates);
    settle("update", updates);
    std::vector<Work*> again;
    if (existing.empty()) return again;
    kind.lookUp(existing);
    for (Work* w : existing) {
        if (w->externalId.empty()) ctx.log.error(kind.describe(*w), kind.alreadyThereNotFound);
        else again.push_back(w);
    }
    return again;
}

// Sends `works` (those due) in batches, with a progress line for each and
// the run's lock renewed after each.
template <class Work>
void pushInBatches(StepContext& ctx, const BatchKind<Work>& kind, std::vector<Work>& works) {
    if (works.empty()) {
        ctx.progress << ctx.ws.number << ": " << kind.plural << " em dia\n";
        return;
    }
    // Creates tried before without a known outcome are looked up first.
    std::vector<Work*> tried;
    for (Work& w : works)
        if (w.tried && w.externalId.empty()) tried.push_back(&w);
    if (!tried.empty()) kind.lookUp(tried);
    const std::size_t batches = (works.size() + kBatchSize - 1) / kBatchSize;
    for (std::size_t b = 0; b < batches; ++b) {
        std::vector<Work*> batch;
        for (std::size_t i = b * kBatchSize; i < std::min(works.size(), (b + 1) * kBatchSize); ++i)
            batch.push_back(&works[i]);
        ctx.progress << ctx.ws.number << ": " << kind.plural << ", lote " << b + 1 << " de " << batches
                     << " (" << batch.size() << ")\n";
        const auto again = sendBatch(ctx, kind, batch);
        if (!again.empty()) sendBatch(ctx, kind, again);
        ctx.lock.renew();
    }
}

}  // namespace pedweb::sync
