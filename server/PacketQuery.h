#pragma once
// Reading the store into data packets, and the footer texts of their rows.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/http/JsonText.h"
#include "adapters/sql/SqlConnection.h"
#include "data/DataPacket.h"
#include "data/Text.h"

namespace pedweb::server {

data::FieldSpec textField(std::string name, int size);
data::FieldSpec floatField(std::string name);
data::FieldSpec dateField(std::string name);
// Index of a field by name; -1 when the packet has none.
int fieldIndex(const std::vector<data::FieldSpec>& fields, std::string_view name);

// Completes a row: fills derived values (the footer) from the statement's
// current row, which may carry columns after the packet's fields.
using RowHook = std::function<void(const sql::SqlStatement& row, std::vector<data::Value>& values)>;

// Runs a SELECT whose first columns are the packet's fields in order and
// writes its rows as the packet's JSON, row by row. Texts are cut to their
// field's size, so a longer name joined from a master table still loads.
http::JsonText selectPacket(sql::SqlConnection& db, const std::vector<data::FieldSpec>& fields,
                         std::string_view sql, const std::vector<data::Value>& params,
                         const RowHook& hook = {});

using data::utf8Length;
std::string utf8Truncate(std::string_view text, std::size_t characters);

// "18/12/2026 10:30".
std::string brDateTime(const data::DateTime& when);
// `prefix` and the date-time when `when` holds one, else `otherwise`.
std::string stamped(std::string_view prefix, const data::Value& when, std::string_view otherwise);
// The first candidate that fits `size` characters, else the last one cut.
std::string fitFooter(std::initializer_list<std::string> candidates, int size);
// When a row was last changed here and last synchronised with the web site.
std::string changeFooter(const data::Value& changed, const data::Value& synced, int size);

}  // namespace pedweb::server
