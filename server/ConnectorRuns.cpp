#include "ConnectorRuns.h"

#include <ctime>
#include <map>

namespace pedweb::server {
namespace {

long long countAt(const sql::SqlStatement& row, int column) {
    if (row.isNull(column)) return 0;
    const data::Value value = row.value(column);
    if (const auto* number = std::get_if<double>(&value)) return static_cast<long long>(*number);
    return std::stoll(std::string(row.text(column)));
}

std::optional<long long> epochAt(const sql::SqlStatement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    const data::Value value = row.value(column);
    std::optional<data::DateTime> when;
    if (const auto* stamp = std::get_if<data::DateTime>(&value)) when = *stamp;
    else when = data::DateTime::fromIso(row.text(column));
    if (!when) return std::nullopt;
    std::tm local{};
    local.tm_year = when->year - 1900;
    local.tm_mon = when->month - 1;
    local.tm_mday = when->day;
    local.tm_hour = when->hour;
    local.tm_min = when->minute;
    local.tm_sec = when->second;
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}

}  // namespace

std::vector<ConnectorRuns> readConnectorRuns(sql::SqlConnection& db) {
    std::map<std::string, ConnectorRuns> found;
    auto entry = [&](const sql::SqlStatement& row) -> ConnectorRuns& {
        const std::string ws(row.text(0));
        ConnectorRuns& runs = found[ws];
        runs.webService = ws;
        return runs;
    };
    sql::SqlTransaction tx(db, sql::SqlTransaction::Mode::Read);
    auto records = db.prepare("SELECT NRSEQWEBSERVICE FROM PEDIDOWEB");
    while (records->step()) entry(*records);
    auto log = db.prepare(
        "SELECT NRSEQWEBSERVICE, COUNT(*),"
        "       SUM(CASE WHEN IDRESULTADO = 'F' THEN 1 ELSE 0 END),"
        "       MAX(CASE WHEN IDRESULTADO = 'S' THEN DTFIM END)"
        "  FROM WSSINCLOG GROUP BY NRSEQWEBSERVICE");
    while (log->step()) {
        ConnectorRuns& runs = entry(*log);
        runs.runs = countAt(*log, 1);
        runs.failedRuns = countAt(*log, 2);
        runs.lastSuccess = epochAt(*log, 3);
    }
    // Counted from the errors themselves: a run killed before its end has
    // no total of its own. Notices ("A") are not errors.
    auto errors = db.prepare(
        "SELECT NRSEQWEBSERVICE, COUNT(*) FROM WSSINCERRO"
        " WHERE IDNIVEL IS NULL OR IDNIVEL <> 'A' GROUP BY NRSEQWEBSERVICE");
    while (errors->step()) entry(*errors).errors = countAt(*errors, 1);
    auto hooks = db.prepare("SELECT NRSEQWEBSERVICE, NRRECEBIDO, NRRECUSADO, NRGRAVADO FROM WSSINCWEBHOOK");
    while (hooks->step()) {
        ConnectorRuns& runs = entry(*hooks);
        runs.webhooksReceived = countAt(*hooks, 1);
        runs.webhooksRefused = countAt(*hooks, 2);
        runs.webhooksStored = countAt(*hooks, 3);
    }
    tx.commit();
    std::vector<ConnectorRuns> out;
    for (auto& [ws, runs] : found) out.push_back(std::move(runs));
    return out;
}

}  // namespace pedweb::server
