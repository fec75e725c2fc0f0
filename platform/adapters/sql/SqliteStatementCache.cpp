#include "SqliteStatementCache.h"

#include <sqlite3.h>

namespace pedweb::sql {

sqlite3_stmt* SqliteStatementCache::take(std::string_view sql) {
    const auto found = byText_.find(sql);
    if (found == byText_.end()) return nullptr;
    sqlite3_stmt* statement = found->second->statement;
    const auto kept = found->second;
    byText_.erase(found);  // its key points into the entry: erased first
    recent_.erase(kept);
    return statement;
}

void SqliteStatementCache::give(std::string_view sql, sqlite3_stmt* statement) {
    // Back to before its first step: a statement left stepping would keep
    // its read transaction, and its snapshot, open.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (closed_ || capacity_ == 0 || byText_.count(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    recent_.push_front({std::string(sql), statement});
    byText_.emplace(recent_.front().sql, recent_.begin());
    if (recent_.size() > capacity_) {
        byText_.erase(recent_.back().sql);
        sqlite3_finalize(recent_.back().statement);
        recent_.pop_back();
    }
}

void SqliteStatementCache::close() {
    closed_ = true;
    byText_.clear();
    for (auto& kept : recent_) sqlite3_finalize(kept.statement);
    recent_.clear();
}

}  // namespace pedweb::sql
