#pragma once
// The steps of one web service's run, sharing what the run holds.
#include <ostream>
#include <string>

#include "RunLock.h"
#include "ShopClient.h"
#include "SyncLog.h"
#include "WebServiceRecord.h"
#include "adapters/sql/SqlConnection.h"
#include "server/SecretBox.h"

namespace pedweb::sync {

struct StepContext {
    sql::SqlConnection& db;
    const server::SecretBox& secrets;
    const WebServiceRecord& ws;
    ShopClient& shop;
    SyncLog& log;
    RunLock& lock;
    std::ostream& progress;
    // Pages of one list read at most in a run.
    long long maxPages = 1000;
};

// The shop takes at most this many objects per batch request.
inline constexpr std::size_t kBatchSize = 100;

// A 401 from the shop ends the whole run: these steps let it through, and
// log every other failure against its objects.
void pushProducts(StepContext& ctx);
void pushClients(StepContext& ctx);
// Pulls orders changed since `since` ("" for all). Returns true when every
// page was read and stored.
bool pullOrders(StepContext& ctx, const std::string& since);

}  // namespace pedweb::sync
