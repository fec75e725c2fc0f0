#pragma once
// Counters and gauges of a serving server, written out in the Prometheus
// text format: calls and errors per method, their latency, conflicts,
// workers, the connection queue and the store's connections, and the shop
// connector's runs as its log in the store tells them.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ConnectorRuns.h"

namespace pedweb::server {

class Metrics {
  public:
    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   10};

    Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // One answered call; `code` 0 on success. Unknown names count under one label.
    void recordCall(std::string_view method, int code, double seconds);

    // Calls being worked on, HTTP workers holding a connection, accepted
    // connections waiting for a worker.
    std::atomic<long> callsInFlight{0};
    std::atomic<long> busyWorkers{0};
    std::atomic<long> queuedConnections{0};
    std::atomic<long> workers{0};

    // Requests refused for a missing or unknown token.
    std::atomic<unsigned long long> unauthorized{0};
    // A request let in with a token of this name ("" for a token without one).
    void recordCaller(const std::string& name);

    struct PoolUse {
        std::size_t inUse = 0, open = 0, size = 0;
    };
    // Read when the metrics are written out.
    std::function<PoolUse()> poolUse;
    // Read from the store when the metrics are written out; a store that
    // cannot be read then leaves these series out and says so.
    std::function<std::vector<ConnectorRuns>()> connectorRuns;

    std::string render() const;

  private:
    struct PerMethod {
        std::string name;
        std::atomic<unsigned long long> calls{0}, errors{0}, conflicts{0};
        std::array<std::atomic<unsigned long long>, kBuckets.size() + 1> buckets{};
        std::atomic<unsigned long long> microseconds{0};
    };
    PerMethod& slot(std::string_view method);

    std::vector<PerMethod> methods_;  // every known method, then the unknown one
    // Token names come from the operator's file, which may change while
    // serving: kept as they are seen, each counted for the life of the server.
    mutable std::mutex callersMutex_;
    std::map<std::string, unsigned long long> callers_;
};

// Counts a value up for the life of a scope.
class GaugeHold {
  public:
    explicit GaugeHold(std::atomic<long>* gauge) : gauge_(gauge) {
        if (gauge_) ++*gauge_;
    }
    ~GaugeHold() {
        if (gauge_) --*gauge_;
    }
    GaugeHold(const GaugeHold&) = delete;
    GaugeHold& operator=(const GaugeHold&) = delete;

  private:
    std::atomic<long>* gauge_;
};

}  // namespace pedweb::server
