/*
 * Keeps one secret per web service in the database and brings the shop's webhook subscriptions in
 * line with it. webhookSecret() returns the stored secret or creates it, and with it the row that
 * saveSubscribedUrl() later updates. subscribeWebhooks() lists what the shop has, compares it with
 * the wanted topics and address, and sends the differences as one batch, or nothing when there are
 * none. The path built by deliveryUrl() is also how older subscriptions are recognised, so its
 * form and that comparison have to change together.
 */
#include "Webhooks.h"

#include <map>
#include <vector>

#include "BatchPush.h"
#include "Digest.h"
#include "store/SealedColumns.h"

namespace pedweb::sync {
namespace {

constexpr int kMaxListPages = 10;  // of 100 webhooks each

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string textOf(const Json& hook, const char* key) {
    return hook.contains(key) && hook[key].is_string() ? hook[key].get<std::string>() : std::string();
}

std::vector<Json> listWebhooks(ShopClient& shop) {
    std::vector<Json> all;
    for (int page = 1; page <= kMaxListPages; ++page) {
        const ShopReply reply = shop.get("webhooks", {{"per_page", "100"}, {"page", std::to_string(page)}});
        if (!reply.body.is_array())
            throw ShopError(reply.status, "", "a loja não devolveu uma lista de webhooks");
        for (const Json& hook : reply.body)
            if (hook.is_object()) all.push_back(hook);
        // Without a page total, a full page of 100 is taken to mean another may follow: 250
        // webhooks are read as 100, 100 and 50, and the short page ends the loop.
        const bool more = reply.totalPages >= 0 ? page < reply.totalPages : reply.body.size() == 100;
        if (!more) break;
    }
    return all;
}

}  // namespace

std::string deliveryUrl(const std::string& publicBase, const std::string& webService) {
    std::string base = publicBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/webhooks/" + webService;
}

std::string storedWebhookSecret(sql::SqlConnection& db, const store::SecretBox& secrets,
                                const std::string& webService) {
    const data::Value sealed = db.scalar(
        "SELECT DSSEGREDOCIFRADO FROM WSSINCWEBHOOK WHERE NRSEQWEBSERVICE = ?", {webService});
    // The context must stay the same as the one webhookSecret() seals with.
    return data::isNull(sealed) ? std::string() : secrets.open(data::valueToString(sealed), store::kWebhookSecret.context());
}

std::string webhookSecret(sql::SqlConnection& db, const store::SecretBox& secrets,
                          const std::string& webService) {
    std::string secret = storedWebhookSecret(db, secrets, webService);
    if (!secret.empty()) return secret;
    secret = randomHex(32);
    try {
        sql::SqlTransaction tx(db);
        db.execute("INSERT INTO WSSINCWEBHOOK (NRSEQWEBSERVICE, DSSEGREDOCIFRADO) VALUES (?, ?)",
                   {webService, secrets.seal(secret, store::kWebhookSecret.context())});
        tx.commit();
    } catch (const sql::SqlError& e) {
        // Another connector sharing the store made it meanwhile: its
        // secret is the one.
        if (!e.isConstraint()) throw;
        const std::string made = storedWebhookSecret(db, secrets, webService);
        // Still no secret means the constraint failed for some other reason, so the original error
        // goes on to the caller.
        if (made.empty()) throw;
        return made;
    }
    return secret;
}

std::string subscribedUrl(sql::SqlConnection& db, const std::string& webService) {
    return data::valueToString(
        db.scalar("SELECT DSURLINSCRITA FROM WSSINCWEBHOOK WHERE NRSEQWEBSERVICE = ?", {webService}));
}

// Changes nothing when the web service has no row yet, so webhookSecret() has to come first.
void saveSubscribedUrl(sql::SqlConnection& db, const std::string& webService, const std::string& url) {
    db.execute("UPDATE WSSINCWEBHOOK SET DSURLINSCRITA = ? WHERE NRSEQWEBSERVICE = ?", {url, webService});
}

SubscriptionChanges subscribeWebhooks(ShopClient& shop, const std::string& url, const std::string& webService,
                                      const std::string& secret, bool secretIsNew) {
    // The pointers refer into `hooks`, which must stay unchanged while they are in use.
    std::map<std::string, std::vector<const Json*>> ours;  // at `url`, by topic
    Json body = {{"create", Json::array()}, {"update", Json::array()}, {"delete", Json::array()}};
    const std::vector<Json> hooks = listWebhooks(shop);
    for (const Json& hook : hooks) {
        const std::string at = textOf(hook, "delivery_url");
        // An exact match on the address counts as current. Others are deleted only when both the
        // name prefix given below and the path ending are this web service's, which leaves foreign
        // webhooks and those of other web services alone.
        if (at == url) {
            ours[textOf(hook, "topic")].push_back(&hook);
        } else if (textOf(hook, "name").rfind("pedweb ", 0) == 0 && endsWith(at, "/webhooks/" + webService)) {
            // This web service's, left at an address the connector no
            // longer listens on: the shop would keep failing to deliver.
            body["delete"].push_back(siteIdJson(siteIdOf(hook)));
        }
    }
    SubscriptionChanges changes;
    for (const char* topic : kWebhookTopics) {
        const auto found = ours.find(topic);
        if (found == ours.end() || found->second.empty()) {
            body["create"].push_back({{"name", "pedweb " + std::string(topic) + " (" + webService + ")"},
                                      {"topic", topic},
                                      {"delivery_url", url},
                                      {"secret", secret},
                                      {"status", "active"}});
            continue;
        }
        const std::vector<const Json*>& same = found->second;
        // The first match is the one kept. If it is active and the secret is not new, nothing is
        // sent for it.
        if (secretIsNew || textOf(*same.front(), "status") != "active")
            body["update"].push_back({{"id", siteIdJson(siteIdOf(*same.front()))}, {"secret", secret}, {"status", "active"}});
        // Each copy would deliver every event once more.
        for (std::size_t k = 1; k < same.size(); ++k) body["delete"].push_back(siteIdJson(siteIdOf(*same[k])));
    }
    // Counted before sending, and returned only if no item comes back with an error.
    changes.created = static_cast<int>(body["create"].size());
    changes.updated = static_cast<int>(body["update"].size());
    changes.deleted = static_cast<int>(body["delete"].size());
    if (changes.total() == 0) return changes;
    const ShopReply answer = shop.post("webhooks/batch", [&](int) { return body; });
    // A refused item is found by the `error` field of its own result, not by the reply as a whole.
    // The first one found ends in ShopError, though other items of the same batch may already be
    // in effect.
    for (const char* part : {"create", "update", "delete"})
        if (answer.body.is_object() && answer.body.contains(part) && answer.body[part].is_array())
            for (const Json& result : answer.body[part])
                if (result.is_object() && result.contains("error"))
                    throw ShopError(answer.status, "", "a loja recusou a inscrição de webhook: " + refusalText(result));
    return changes;
}

}  // namespace pedweb::sync
