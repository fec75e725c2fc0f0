#pragma once
// Prepared SQLite statements kept for reuse on one connection. Parsing and
// planning a statement costs more than running a small read, and the server
// runs the same few texts over and over: a statement done with is reset,
// cleared of its bindings and kept by its text, the most recently used first,
// up to a bound. A statement still in use when its text is asked for again
// gets a fresh one beside it.
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pedweb::sql {

class SqliteStatementCache {
  public:
    explicit SqliteStatementCache(std::size_t capacity = 64) : capacity_(capacity) {}
    ~SqliteStatementCache() { close(); }
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // A kept statement of this text, taken out of the cache; null when none.
    sqlite3_stmt* take(std::string_view sql);
    // Gives a statement back: reset, cleared and kept, unless the cache is
    // closed or already keeps one of that text, when it is finalized.
    void give(std::string_view sql, sqlite3_stmt* statement);
    // Finalizes what is kept; statements given back later are finalized.
    // Called before the connection closes.
    void close();

    std::size_t size() const { return byText_.size(); }

  private:
    struct Kept {
        std::string sql;
        sqlite3_stmt* statement;
    };
    std::size_t capacity_;
    bool closed_ = false;
    std::list<Kept> recent_;  // most recently given back first
    std::unordered_map<std::string_view, std::list<Kept>::iterator> byText_;
};

}  // namespace pedweb::sql
