#pragma once
// Stores one order as the shop gives it (the pull, page by page, and any
// other way an order arrives go through here): found again by its site
// code, so the same order received twice is stored once; in one
// transaction with its items, addresses and charges.
#include <ctime>
#include <optional>
#include <string>

#include "OrderSettings.h"
#include "ShopClient.h"
#include "TimeZone.h"
#include "WebServiceRecord.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::sync {

class OrderStore {
  public:
    // The web service needs its default branch (`ws.branch`); the store
    // keeps references to `db` and `ws`, which must outlive it.
    OrderStore(sql::SqlConnection& db, const WebServiceRecord& ws, OrderSettings settings,
               TimeZone zone);

    enum class Outcome {
        Created,      // a new order
        Updated,      // status or content changed
        Unchanged,    // nothing new since it was last stored
        Older,        // older than the version stored (a late delivery): left as it is
        BeforeStart,  // created before the web service's start: history, not stored
    };
    struct Result {
        Outcome outcome = Outcome::Unchanged;
        // The shop's change stamp of the order (date_modified_gmt), when given.
        std::optional<std::time_t> modified;
        // A change the store did not apply and someone should look at (an
        // order the host has taken over, changed on the shop); "" when none.
        std::string problem;
    };

    // The store for a web service as its settings stand (the start, the
    // status mapping), dating orders in the ERP's zone.
    static OrderStore forWebService(sql::SqlConnection& db, const WebServiceRecord& ws, const TimeZone& zone);

    // Orders of one web service are stored one at a time, whichever
    // connector or thread stores them (a poll and a webhook delivery at
    // once). Throws OrderRefused (a value the store cannot hold; nothing
    // stored) or std::exception from the store.
    Result store(const Json& order);

  private:
    sql::SqlConnection& db_;
    const WebServiceRecord& ws_;
    OrderSettings settings_;
    TimeZone zone_;
};

}  // namespace pedweb::sync
