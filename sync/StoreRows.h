#pragma once
// Small helpers over the store's rows, shared by the connector's steps.
#include <optional>
#include <string>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::sync {

// The text of a column, "" for null.
std::string textAt(const sql::SqlStatement& row, int column);
std::optional<double> numberAt(const sql::SqlStatement& row, int column);
std::optional<data::DateTime> dateAt(const sql::SqlStatement& row, int column);
data::Value textOrNull(const std::string& text);

// UTC now as "YYYY-MM-DDTHH:MM:SS", the form the shop's *_gmt dates take.
std::string utcNowIso();
// That form moved by a number of seconds.
std::string shiftIso(const std::string& iso, long long seconds);

}  // namespace pedweb::sync
