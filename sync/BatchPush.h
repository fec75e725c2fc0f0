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
#include "store/SecretBox.h"

namespace pedweb::sync {

// The site id an item of a result or a listing carries (a number, or a
// text of digits), "" when none.
std::string siteIdOf(const Json& item);
// The text of an item the site refused: its message and its code.
std::string refusalText(const Json& item);
// Site ids are kept in columns of this many characters; a longer one is
// refused with its object, never stored cut.
inline constexpr std::size_t kSiteIdMaxLength = 20;
// The id as the shop takes it in an item: a number, or its digits as text
// when it does not fit one.
Json siteIdJson(const std::string& id);
// The id of the object that already holds a unique value, where the shop's
// refusal names it (`data.resource_id`), "" when it does not.
std::string holderIdOf(const Json& error);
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
    // Stores what the site accepted (its id and its answer for the object),
    // in one transaction.
    std::function<void(const Work&, const std::string& id, const Json& result)> storeAccepted;
    // Works without a site id are looked up before their first create, not
    // only after a create whose outcome is not known.
    bool lookUpBeforeCreate = false;
    // A refused create whose error code holds this text is already on the
    // site: it is sent again as an update to the object the refusal names,
    // else to the one the look-up finds ("" for none).
    std::string alreadyThere;
    std::string alreadyThereNotFound;  // logged when neither names one
    // The site no longer knows the stored id (deleted in its admin): forgets
    // it, and answers true when the object is to be linked again or created,
    // false when that settles it.
    std::function<bool(Work&)> whenGone;
    // Mends a work whose update the site refused with this code, to be sent
    // once more in the same run; false when it cannot.
    std::function<bool(Work&, const std::string& code)> mend;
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
    std::vector<Work*> creates, updates, existing, again;
    std::vector<std::pair<Work*, std::string>> gone;  // with the id the site forgot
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
    } catch (const store::SecretError&) {
        for (const Work* w : batch)
            ctx.log.error(kind.describe(*w), kind.sealedRefused);
        return {};
    }
    auto settle = [&](const char* part, const std::vector<Work*>& works, bool created) {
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
                const Json& error = result["error"];
                const std::string code = error.is_object() && error.contains("code") && error["code"].is_string()
                                             ? error["code"].get<std::string>() : std::string();
                if (created && !kind.alreadyThere.empty() &&
                    code.find(kind.alreadyThere) != std::string::npos) {
                    w.externalId = holderIdOf(error);
                    (w.externalId.empty() ? existing : again).push_back(&w);
                    continue;
                }
                if (!created && kind.whenGone && code.find("invalid_id") != std::string::npos) {
                    const std::string forgotten = w.externalId;
                    if (kind.whenGone(w)) gone.emplace_back(&w, forgotten);
                    continue;
                }
                if (!created && kind.mend && kind.mend(w, code)) {
                    again.push_back(&w);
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
            if (id.size() > kSiteIdMaxLength) {
                ctx.log.error(kind.describe(w), "o código da loja (" + id + ") é mais longo que os " +
                                                    std::to_string(kSiteIdMaxLength) +
                                                    " caracteres que o banco guarda; não gravado");
                continue;
            }
            kind.storeAccepted(w, id, result);
            ++(ctx.log.counts().*kind.sent);
        }
    };
    settle("create", creates, true);
    settle("update", updates, false);
    std::vector<Work*> unknown = existing;
    for (const auto& [w, forgotten] : gone) unknown.push_back(w);
    if (!unknown.empty()) kind.lookUp(unknown);
    for (Work* w : existing) {
        if (w->externalId.empty()) ctx.log.error(kind.describe(*w), kind.alreadyThereNotFound);
        else again.push_back(w);
    }
    // Deleted on the site: linked to the object that holds its unique value
    // now, else created again; the next run finds it in order.
    for (const auto& [w, forgotten] : gone) {
        ctx.log.notice(kind.describe(*w),
                       "não existe mais na loja (código " + forgotten + "); " +
                           (w->externalId.empty() ? std::string("criado de novo")
                                                  : "vinculado ao código " + w->externalId + " da loja"));
        again.push_back(w);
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
    // Creates tried before without a known outcome are looked up first, and
    // every create where the kind asks for it.
    std::vector<Work*> tried;
    for (Work& w : works)
        if (w.externalId.empty() && (w.tried || kind.lookUpBeforeCreate)) tried.push_back(&w);
    try {
        if (!tried.empty()) kind.lookUp(tried);
    } catch (const ShopError& e) {
        if (e.fatal()) throw;
        // The creates go all the same: one the site already has is refused
        // naming its holder, and linked then.
        ctx.log.notice(kind.plural, std::string("a busca na loja antes de criar falhou: ") + e.what());
    }
    const std::size_t batches = (works.size() + kBatchSize - 1) / kBatchSize;
    for (std::size_t b = 0; b < batches; ++b) {
        std::vector<Work*> batch;
        for (std::size_t i = b * kBatchSize; i < std::min(works.size(), (b + 1) * kBatchSize); ++i)
            batch.push_back(&works[i]);
        ctx.progress << ctx.ws.number << ": " << kind.plural << ", lote " << b + 1 << " de " << batches
                     << " (" << batch.size() << ")\n";
        const auto again = sendBatch(ctx, kind, batch);
        // Sent once more; what the site still does not settle waits for the next run.
        const auto left = again.empty() ? again : sendBatch(ctx, kind, again);
        for (const Work* w : left)
            ctx.log.error(kind.describe(*w), std::string("a loja recusou este ") + kind.singular +
                                                 " de novo; fica para a próxima execução");
        ctx.lock.renew();
    }
}

}  // namespace pedweb::sync
