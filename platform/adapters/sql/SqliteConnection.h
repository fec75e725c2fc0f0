#pragma once
// SQLite driver: WAL journal, a busy timeout, foreign keys on, every return
// code checked; page cache and file mapping as the settings say; prepared
// statements kept for reuse. One connection serves one thread at a time.
#include <memory>
#include <string>
#include <unordered_set>

#include "SqlConnection.h"

struct sqlite3;

namespace pedweb::sql {

class SqliteStatementCache;

// The PRAGMA text that applies `settings` to a connection.
std::string sqliteSettingsPragmas(const SqliteSettings& settings);

// Creates an empty database file readable by its owner only, whatever the
// umask, when none is there yet (SQLite gives its -wal and -shm files the
// mode of the database file). A file already there is left as it is.
void createPrivately(const std::string& path);

class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path, int busyTimeoutMs = 5000,
                              bool asStore = true, const SqliteSettings& settings = {});
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::string_view dialect() const override { return "sqlite"; }
    void exec(std::string_view sql) override;
    std::unique_ptr<SqlStatement> prepare(std::string_view sql) override;
    void begin(bool forWrite) override;
    void commit() override;
    void rollback() override;
    void lockUntilTransactionEnds(std::int64_t) override {}
    std::string_view lockingRead() const override { return ""; }
    bool usable() override { return true; }
    bool readOnly() override;
    std::string nullSafeEquals(std::string_view lhs, std::string_view rhs) const override;
    std::string byCharacterCode(std::string_view expression) const override;

  private:
    void switchToWriteAheadLog(int busyTimeoutMs);

    sqlite3* db_ = nullptr;
    // Statements done with, kept for the next use of the same text; shared
    // with the statements so that one outliving the connection is still
    // finalized safely.
    std::shared_ptr<SqliteStatementCache> statements_;
    // Texts of the reads that met stored invalid UTF-8, each reported once.
    std::shared_ptr<std::unordered_set<std::string>> repairedReads_ =
        std::make_shared<std::unordered_set<std::string>>();
};

}  // namespace pedweb::sql
