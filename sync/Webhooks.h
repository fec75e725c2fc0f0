#pragma once
// The shop's webhooks a listening connector relies on: the secret of each
// web service (made once by the connector, sealed in the store like the
// consumer secret) and its subscriptions on the shop, made or set right on
// start and before each run.
#include <array>
#include <string>

#include "ShopClient.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::sync {

// Orders in seconds, and a product deleted in the shop's admin known at once.
inline constexpr std::array<const char*, 3> kWebhookTopics = {"order.created", "order.updated",
                                                               "product.deleted"};

// Where the deliveries of a web service go under the connector's public
// address: BASE/webhooks/NRSEQ.
std::string deliveryUrl(const std::string& publicBase, const std::string& webService);

// The web service's secret, made and sealed on first use (by whichever
// connector comes first when several share the store).
std::string webhookSecret(sql::SqlConnection& db, const store::SecretBox& secrets,
                          const std::string& webService);
// The stored secret, "" when none was made. Throws store::SecretError
// when it does not open with this key.
std::string storedWebhookSecret(sql::SqlConnection& db, const store::SecretBox& secrets,
                                const std::string& webService);

struct SubscriptionChanges {
    int created = 0, updated = 0, deleted = 0;
    int total() const { return created + updated + deleted; }
};

// One active subscription per topic to `url`, signed with `secret`. What
// is there already is kept as it is, unless the shop paused or disabled it
// (after failed deliveries) or `secretIsNew` says the shop may hold another
// secret for it: then it is made active with this one. Copies of a
// subscription, and this web service's subscriptions to an address it no
// longer uses, are deleted. Throws ShopError when the shop refuses.
SubscriptionChanges subscribeWebhooks(ShopClient& shop, const std::string& url, const std::string& webService,
                                      const std::string& secret, bool secretIsNew);

// The address the subscriptions were last set right for with the stored
// secret ("" when never): another address, or none, means they must be
// given the secret again.
std::string subscribedUrl(sql::SqlConnection& db, const std::string& webService);
void saveSubscribedUrl(sql::SqlConnection& db, const std::string& webService, const std::string& url);

}  // namespace pedweb::sync
