#pragma once
// Reading the store into data packets, and the footer texts of their rows.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "MethodContext.h"
#include "adapters/http/JsonText.h"
#include "adapters/sql/SqlConnection.h"
#include "data/DataPacket.h"
#include "data/Text.h"
#include "protocol/Columns.h"

namespace pedweb::server {

// Index of a field by name; -1 when the packet has none.
int fieldIndex(const std::vector<data::PacketColumn>& fields, std::string_view name);

// An SQL expression and the name of the column it gives.
struct SelectedColumn {
    std::string_view name;
    std::string sql;
};

// A column of the reply, or one the SELECT reads for the row hook only, as
// the hook names it: found by name once per call, then used for every row.
struct ReplyColumn {
    int index = -1;
    int size = 0;  // characters of a text column
};
struct HookColumn {
    int index = -1;
};

// The SELECT list of a read: each column of the reply's layout (from the
// protocol) beside the SQL expression it comes from, then the columns that
// only the row hook reads (the dates of a footer, ...). A name the layout
// does not have, a layout column left without an expression, or one given
// twice, is refused here (std::logic_error).
class PacketSelect {
  public:
    PacketSelect(protocol::Layout reply, std::vector<SelectedColumn> columns,
                 std::vector<SelectedColumn> hookColumns = {});

    // "expr, expr AS NAME, ..." in the layout's order, then the hook's.
    const std::string& list() const { return list_; }
    const std::vector<data::PacketColumn>& fields() const { return fields_; }
    ReplyColumn column(std::string_view name) const;
    HookColumn hookColumn(std::string_view name) const;

  private:
    std::vector<data::PacketColumn> fields_;
    std::vector<std::string> hookNames_;
    std::string list_;
};

// One row as the row hook sees it: the values going into the packet (texts
// whole; cut to their columns after the hook) and the hook's own columns.
class SelectedRow {
  public:
    SelectedRow(const sql::SqlStatement& statement, std::vector<data::Value>& values)
        : statement_(statement), values_(values) {}
    data::Value& operator[](ReplyColumn column) { return values_[column.index]; }
    // The text of a reply column; empty when it is null or not a text.
    std::string_view text(ReplyColumn column) const;
    data::Value operator[](HookColumn column) const;
    std::string_view text(HookColumn column) const;

  private:
    const sql::SqlStatement& statement_;
    std::vector<data::Value>& values_;
};

// Completes a row: fills derived values (the footer, a secret opened).
using RowHook = std::function<void(SelectedRow& row)>;

// Runs a SELECT that starts with `select.list()` and writes its rows as the
// packet's JSON, row by row. Texts are cut to their column's size, so a
// longer name joined from a master table still loads.
// With an outlet, the packet's pieces are handed to it as they are written
// and only the last ones are returned.
http::JsonText selectPacket(sql::SqlConnection& db, const PacketSelect& select,
                            std::string_view sql, const std::vector<data::Value>& params,
                            const RowHook& hook = {}, http::PieceOutlet* outlet = nullptr);
// The same on the request's store, sent through the request's outlet when
// it has one.
http::JsonText selectPacket(MethodContext& ctx, const PacketSelect& select, std::string_view sql,
                            const std::vector<data::Value>& params, const RowHook& hook = {});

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
