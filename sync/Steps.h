#pragma once
// The steps of one web service's run, sharing what the run holds.
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "RunLock.h"
#include "ShopClient.h"
#include "SyncLog.h"
#include "TimeZone.h"
#include "WebServiceRecord.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::sync {

struct StepContext {
    sql::SqlConnection& db;
    const store::SecretBox& secrets;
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

// Which orders a pull asks for: changed after, or (the first run) created
// after, an instant of the shop's clock; all when neither is set.
struct OrderWindow {
    std::optional<std::time_t> modifiedAfter, createdAfter;
};
struct PullOutcome {
    bool complete = false;  // every page read, every order stored or refused
    std::optional<std::time_t> shopTime;      // the shop's Date when the pull began
    std::optional<std::time_t> latestChange;  // greatest date_modified_gmt seen
    int beforeStart = 0;                      // history, not imported
};
class OrderStore;
PullOutcome pullOrders(StepContext& ctx, const OrderWindow& window, OrderStore& store);
// The shop's clock as its answer's Date header gives it.
std::optional<std::time_t> shopTimeOf(const ShopReply& reply);
struct OrderRunOptions {
    int overlapSeconds = 600;
    std::optional<std::time_t> since;  // the start asked for the first run
    const TimeZone& zone;
};
// Sets the web service's start on its first run and pulls the orders.
// Returns the cutoff of the next pull, "" when this one did not finish.
std::string receiveOrders(StepContext& ctx, const OrderRunOptions& options);
// Sets the shop's orders invoiced or cancelled in the ERP to completed or
// cancelled, with a note, once each.
void pushOrderStatuses(StepContext& ctx);

}  // namespace pedweb::sync
