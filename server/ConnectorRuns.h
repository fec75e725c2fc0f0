#pragma once
// What the shop connector's run log in the store (WSSINCLOG, WSSINCERRO)
// tells of each web service: the figures the server's metrics show, so that
// a connector that stopped succeeding is seen where the server is watched.
#include <optional>
#include <string>
#include <vector>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::server {

struct ConnectorRuns {
    std::string webService;  // NRSEQWEBSERVICE
    long long runs = 0;        // started, whatever their outcome
    long long failedRuns = 0;  // ended with "F"
    long long errors = 0;      // errors logged against objects, in every run
    // End of the last successful run, in seconds since the epoch (the log
    // keeps the connector's local time).
    std::optional<long long> lastSuccess;
    // Webhook deliveries the connector's listener took for it, when it
    // subscribed: received, refused (unsigned or wrongly signed) and
    // stored as a new or changed order.
    std::optional<long long> webhooksReceived, webhooksRefused, webhooksStored;
};

// Every web-service record, and every web service the log still names,
// ordered by number; one read transaction.
std::vector<ConnectorRuns> readConnectorRuns(sql::SqlConnection& db);

}  // namespace pedweb::server
