#pragma once
// One run of the connector: every web-service record (or one), each under
// its lock, pushing products and clients and pulling orders.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ShopClient.h"
#include "SyncLog.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::sync {

struct RunOptions {
    TransportOptions transport;
    std::optional<std::string> only;  // NRSEQWEBSERVICE
    // Orders changed a little before the last cutoff are read again: the
    // shop's clock and ours need not agree to the second.
    int overlapSeconds = 600;
    // The ERP's time zone, in which received orders are dated ("" is this
    // machine's own).
    std::string timeZone;
    // The start of a web service's first run, a date or date and time in
    // the ERP's zone ("YYYY-MM-DD[THH:MM:SS]"); by default the moment of
    // that run.
    std::optional<std::string> since;
    // Pages of one list read at most in a run (--max-pages).
    long long maxPages = 1000;
};

struct RunOutcome {
    std::string ws;
    bool success = false;
    bool busy = false;  // another connector held the web service
    RunCounts counts;
    std::string message;
};

std::vector<RunOutcome> runOnce(sql::SqlConnection& db, const store::SecretBox& secrets,
                                const RunOptions& options, std::ostream& progress);

// Makes or sets right the webhook subscriptions of each web service (or
// the one of `options.only`) to its delivery address under `publicBase`.
// A shop that refuses them is reported on `progress` and is polled all the
// same. Returns the number of web services subscribed.
int subscribeAll(sql::SqlConnection& db, const store::SecretBox& secrets, const RunOptions& options,
                 const std::string& publicBase, std::ostream& progress);

// One read-only call with the record's address and credentials.
// Returns the user's text; throws ShopError or std::exception on failure.
std::string testWebService(sql::SqlConnection& db, const store::SecretBox& secrets,
                           const std::string& ws, const TransportOptions& transport);

}  // namespace pedweb::sync
