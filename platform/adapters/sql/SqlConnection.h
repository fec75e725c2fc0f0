#pragma once
// A small SQL driver interface shared by the application server's store and
// the host's multi-dialect query. Statements take '?' placeholders (or '?N'
// for a numbered one) and bind data::Value; the drivers translate them to
// their own form. Column values come back as data::Value of the column's
// declared type.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/Value.h"

namespace pedweb::sql {

class SqlError : public std::runtime_error {
  public:
    enum class Kind {
        General,
        Busy,         // locked by another writer past the busy timeout
        Unavailable,  // cannot open or reach the database
        Unsupported,
        DiskFull,     // the disk (or the store's size limit) has no room for the write
        UniqueViolation,
        ForeignKeyViolation,
        NotNullViolation,
        CheckViolation,
    };
    SqlError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }
    bool isConstraint() const { return kind_ >= Kind::UniqueViolation; }

  private:
    Kind kind_;
};

// What a result column holds, from its declared type when it has one.
struct ColumnInfo {
    std::string name;
    data::FieldType type = data::FieldType::Text;
    int size = 0;  // declared length of a text column, 0 when unknown
};

class SqlStatement {
  public:
    virtual ~SqlStatement() = default;

    // Binds a value to a 1-based placeholder position.
    virtual void bind(int position, const data::Value& value) = 0;
    void bindAll(const std::vector<data::Value>& values);

    // The rows will be read once, in order, and nothing else run on the
    // connection until the last: a driver may then fetch them as they come
    // instead of holding the whole result. Called before the first step.
    virtual void readRowByRow() {}

    // Runs the statement, or moves to its next row: true while a row is there.
    virtual bool step() = 0;
    // Rows written by the last completed INSERT, UPDATE or DELETE.
    virtual std::int64_t changes() const = 0;
    // Makes the statement ready to run again; bindings are cleared.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual ColumnInfo column(int index) const = 0;  // 0-based
    virtual bool isNull(int index) const = 0;
    // The current row's value, typed by the column's declared type.
    virtual data::Value value(int index) const = 0;
    // The current row's value as text, valid until the next step ("" for
    // null). Always valid UTF-8: stray bytes a row holds (SQLite, or a
    // PostgreSQL database created as SQL_ASCII) are read replaced.
    virtual std::string_view text(int index) const = 0;
};

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;

    // "sqlite" or "postgresql".
    virtual std::string_view dialect() const = 0;
    // Runs one or more statements without parameters (schema scripts).
    virtual void exec(std::string_view sql) = 0;
    virtual std::unique_ptr<SqlStatement> prepare(std::string_view sql) = 0;

    // Transactions; SqlTransaction is the way to use them.
    virtual void begin(bool forWrite) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Holds the lock named by key until the current transaction ends, waiting
    // while another connection holds it: for work that several processes
    // sharing one database must do one at a time (migrations). A write
    // transaction on SQLite already excludes every other writer.
    virtual void lockUntilTransactionEnds(std::int64_t key) = 0;
    // False once the link to the database is known to be broken, so that a
    // pool replaces the connection instead of lending it again.
    virtual bool usable() = 0;
    // True when this connection can read but not write the database: a
    // SQLite file its user may not write (opened read-only), a PostgreSQL
    // server in recovery (a standby) or set to read-only transactions.
    virtual bool readOnly() = 0;

    // What ends a SELECT so that the rows it reads stay locked against other
    // writers until the transaction ends ("" where a write transaction
    // already excludes them).
    virtual std::string_view lockingRead() const = 0;

    // SQL text comparing lhs with rhs where two nulls count as equal.
    virtual std::string nullSafeEquals(std::string_view lhs, std::string_view rhs) const = 0;
    // SQL text of a text expression that compares by character code, whatever
    // the database's collation.
    virtual std::string byCharacterCode(std::string_view expression) const = 0;

    // Conveniences over prepare: runs a write and returns the rows it changed;
    // runs a query and returns the first column of its first row (null when none).
    std::int64_t execute(std::string_view sql, const std::vector<data::Value>& params = {});
    data::Value scalar(std::string_view sql, const std::vector<data::Value>& params = {});
};

// How a database is opened: a store creates its SQLite file when missing and
// sets it up for concurrent writers; a database used as it is (the host's)
// must exist already and is left as it is.
enum class OpenMode { Store, ExistingOnly };

// The file of a "sqlite:PATH" address; empty for any other kind.
std::string sqlitePath(const std::string& url);

// How much memory a SQLite connection reads through. Each connection has a
// page cache of its own (private memory, so it counts once per connection).
// A memory map of the file saves copying pages, but each connection maps the
// file on its own and every mapped page counts in the process's resident
// size once per connection. The lists read their tables in order and sort
// once, where neither a larger cache nor a map was measured faster, so the
// defaults keep both small. Not used by PostgreSQL.
struct SqliteSettings {
    std::int64_t cacheBytes = 2ll << 20;
    std::int64_t mmapBytes = 0;  // 0: no map, pages read into the cache
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://...").
std::unique_ptr<SqlConnection> openConnection(const std::string& url,
                                              OpenMode mode = OpenMode::Store,
                                              const SqliteSettings& sqlite = {});

// A unit of work: the destructor rolls back unless commit() was called.
class SqlTransaction {
  public:
    enum class Mode { Read, Write };
    explicit SqlTransaction(SqlConnection& connection, Mode mode = Mode::Write);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void commit();

  private:
    SqlConnection& connection_;
    bool open_ = true;
};

}  // namespace pedweb::sql
