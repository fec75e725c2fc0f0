#include "Metrics.h"

#include <cstdio>

#include "protocol/Methods.h"
#include "pedweb/Version.h"
#include "adapters/http/RpcErrors.h"

namespace pedweb::server {
namespace {

constexpr std::string_view kUnknown = "desconhecido";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + ' ' + help + '\n';
    out += std::string("# TYPE ") + name + ' ' + type + '\n';
}

// A label value as the text format wants it.
std::string labelValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

void renderConnectorRuns(std::string& out, const std::function<std::vector<ConnectorRuns>()>& read) {
    if (!read) return;
    bool readable = true;
    std::vector<ConnectorRuns> runs;
    try {
        runs = read();
    } catch (const std::exception&) {
        readable = false;
    }
    header(out, "pedweb_sync_log_readable", "gauge",
           "Whether the connector's run log could be read from the store for this scrape.");
    out += std::string("pedweb_sync_log_readable ") + (readable ? "1" : "0") + '\n';
    auto perService = [&](const char* name, const char* type, const char* help, auto value) {
        header(out, name, type, help);
        for (const auto& r : runs) {
            const auto v = value(r);
            if (!v) continue;
            out += std::string(name) + "{web_service=\"" + labelValue(r.webService) + "\"} " +
                   std::to_string(*v) + '\n';
        }
    };
    using Count = std::optional<long long>;
    perService("pedweb_sync_runs_total", "counter", "Connector runs started, per web service.",
               [](const ConnectorRuns& r) { return Count(r.runs); });
    perService("pedweb_sync_failed_runs_total", "counter", "Connector runs that failed, per web service.",
               [](const ConnectorRuns& r) { return Count(r.failedRuns); });
    perService("pedweb_sync_errors_total", "counter",
               "Errors the connector logged against products, clients and orders, per web service.",
               [](const ConnectorRuns& r) { return Count(r.errors); });
    perService("pedweb_sync_last_success_timestamp_seconds", "gauge",
               "End of the last successful connector run, per web service.",
               [](const ConnectorRuns& r) { return r.lastSuccess; });
    perService("pedweb_sync_webhooks_received_total", "counter",
               "Webhook deliveries the connector's listener received, per web service.",
               [](const ConnectorRuns& r) { return r.webhooksReceived; });
    perService("pedweb_sync_webhooks_refused_total", "counter",
               "Webhook deliveries refused as unsigned or wrongly signed, per web service.",
               [](const ConnectorRuns& r) { return r.webhooksRefused; });
    perService("pedweb_sync_webhooks_stored_total", "counter",
               "Webhook deliveries that stored a new or changed order, per web service.",
               [](const ConnectorRuns& r) { return r.webhooksStored; });
}

}  // namespace

Metrics::Metrics() : methods_(protocol::kMethods.size() + 1) {
    for (std::size_t i = 0; i < protocol::kMethods.size(); ++i)
        methods_[i].name = std::string(protocol::kMethods[i]->name);
    methods_.back().name = std::string(kUnknown);
}

Metrics::PerMethod& Metrics::slot(std::string_view method) {
    for (auto& m : methods_)
        if (m.name == method) return m;
    return methods_.back();
}

void Metrics::recordCall(std::string_view method, int code, double seconds) {
    PerMethod& m = slot(method);
    ++m.calls;
    if (code != 0) ++m.errors;
    if (code == http::rpc::kConflict) ++m.conflicts;
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    ++m.buckets[bucket];
    m.microseconds += static_cast<unsigned long long>(seconds * 1e6);
}

void Metrics::recordCaller(const std::string& name) {
    std::lock_guard lock(callersMutex_);
    ++callers_[name];
}

std::string Metrics::render() const {
    std::string out;
    header(out, "pedweb_build_info", "gauge", "Version of the running server.");
    out += "pedweb_build_info{version=\"" + std::string(kVersion) + "\"} 1\n";

    auto perMethod = [&](const char* name, const char* help, auto value) {
        header(out, name, "counter", help);
        for (const auto& m : methods_)
            out += std::string(name) + "{method=\"" + m.name + "\"} " + std::to_string(value(m)) +
                   '\n';
    };
    perMethod("pedweb_rpc_requests_total", "Calls answered, per method.",
              [](const PerMethod& m) { return m.calls.load(); });
    perMethod("pedweb_rpc_errors_total", "Calls answered with an error, per method.",
              [](const PerMethod& m) { return m.errors.load(); });
    perMethod("pedweb_rpc_conflicts_total",
              "Writes refused because the row changed since it was read, per method.",
              [](const PerMethod& m) { return m.conflicts.load(); });

    header(out, "pedweb_rpc_duration_seconds", "histogram", "Time to answer a call, per method.");
    for (const auto& m : methods_) {
        const std::string label = "method=\"" + m.name + "\"";
        unsigned long long cumulative = 0;
        for (std::size_t b = 0; b < kBuckets.size(); ++b) {
            cumulative += m.buckets[b].load();
            out += "pedweb_rpc_duration_seconds_bucket{" + label + ",le=\"" +
                   number(kBuckets[b]) + "\"} " + std::to_string(cumulative) + '\n';
        }
        cumulative += m.buckets[kBuckets.size()].load();
        out += "pedweb_rpc_duration_seconds_bucket{" + label + ",le=\"+Inf\"} " +
               std::to_string(cumulative) + '\n';
        out += "pedweb_rpc_duration_seconds_sum{" + label + "} " +
               number(static_cast<double>(m.microseconds.load()) / 1e6) + '\n';
        out += "pedweb_rpc_duration_seconds_count{" + label + "} " + std::to_string(cumulative) +
               '\n';
    }

    auto gauge = [&](const char* name, const char* help, long long value) {
        header(out, name, "gauge", help);
        out += std::string(name) + ' ' + std::to_string(value) + '\n';
    };
    gauge("pedweb_rpc_in_flight", "Calls being worked on.", callsInFlight.load());
    gauge("pedweb_http_workers", "HTTP workers.", workers.load());
    gauge("pedweb_http_busy_workers", "HTTP workers holding a connection.", busyWorkers.load());
    gauge("pedweb_http_queue_depth", "Accepted connections waiting for a worker.",
          queuedConnections.load());
    const PoolUse pool = poolUse ? poolUse() : PoolUse{};
    gauge("pedweb_store_connections_in_use", "Store connections lent to a call.",
          static_cast<long long>(pool.inUse));
    gauge("pedweb_store_connections_open", "Store connections open.",
          static_cast<long long>(pool.open));
    gauge("pedweb_store_connections_max", "Largest number of store connections.",
          static_cast<long long>(pool.size));
    header(out, "pedweb_http_unauthorized_total", "counter",
           "Requests refused for a missing or unknown token.");
    out += "pedweb_http_unauthorized_total " + std::to_string(unauthorized.load()) + '\n';
    header(out, "pedweb_token_requests_total", "counter",
           "Requests let in, per token name (\"\" for tokens without a name).");
    {
        std::lock_guard lock(callersMutex_);
        for (const auto& [name, count] : callers_)
            out += "pedweb_token_requests_total{token=\"" + labelValue(name) + "\"} " +
                   std::to_string(count) + '\n';
    }
    renderConnectorRuns(out, connectorRuns);
    return out;
}

}  // namespace pedweb::server
