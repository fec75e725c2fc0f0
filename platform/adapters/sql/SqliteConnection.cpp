#include "SqliteConnection.h"

#include "SqliteStatementCache.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "data/Text.h"

namespace pedweb::sql {
namespace {

SqlError::Kind kindOf(int code) {
    switch (code) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return SqlError::Kind::UniqueViolation;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return SqlError::Kind::ForeignKeyViolation;
        case SQLITE_CONSTRAINT_NOTNULL:
            return SqlError::Kind::NotNullViolation;
        case SQLITE_CONSTRAINT_CHECK:
            return SqlError::Kind::CheckViolation;
        default:
            break;
    }
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SqlError::Kind::Busy;
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_FULL:
            return SqlError::Kind::DiskFull;
        case SQLITE_IOERR:
        case SQLITE_READONLY:
            return SqlError::Kind::Unavailable;
        case SQLITE_CONSTRAINT:
            return SqlError::Kind::CheckViolation;
        default:
            return SqlError::Kind::General;
    }
}

}  // namespace

void createPrivately(const std::string& path) {
    if (path.empty() || path.starts_with(":memory:") || path.starts_with("file:")) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

namespace {

[[noreturn]] void fail(sqlite3* db, int code, std::string_view context) {
    std::string message(context);
    message += ": ";
    message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqlError(kindOf(db ? sqlite3_extended_errcode(db) : code), message);
}

void check(sqlite3* db, int code, std::string_view context) {
    if (code != SQLITE_OK) fail(db, code, context);
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Declared type → field type and size, in the spirit of SQLite's affinity rules.
ColumnInfo declaredInfo(const char* name, const char* declared) {
    ColumnInfo info{name ? name : "", data::FieldType::Text, 0};
    if (!declared) return info;
    const std::string decl = upper(declared);
    auto has = [&](std::string_view part) { return decl.find(part) != std::string::npos; };
    if (has("CHAR") || has("TEXT") || has("CLOB")) {
        info.type = data::FieldType::Text;
        if (auto open = decl.find('('); open != std::string::npos) {
            const char* first = decl.data() + open + 1;
            std::from_chars(first, decl.data() + decl.size(), info.size);
        }
    } else if (has("TIMESTAMP") || has("DATE") || has("TIME")) {
        info.type = data::FieldType::DateTime;
    } else if (has("INT") || has("REAL") || has("FLOA") || has("DOUB") || has("NUM") ||
               has("DEC")) {
        info.type = data::FieldType::Float;
    }
    return info;
}

// A statement of the connection's cache when it keeps one of the same text,
// or prepared now; given back to the cache when done with.
class SqliteStatement : public SqlStatement {
  public:
    SqliteStatement(sqlite3* db, std::shared_ptr<SqliteStatementCache> cache,
                    std::shared_ptr<std::unordered_set<std::string>> reported, std::string_view sql)
        : db_(db), cache_(std::move(cache)), reported_(std::move(reported)), sql_(sql) {
        stmt_ = cache_->take(sql);
        if (stmt_) return;
        const char* tail = nullptr;
        check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail),
              "preparar comando");
        if (!stmt_) throw SqlError(SqlError::Kind::General, "comando SQL vazio");
    }
    ~SqliteStatement() override { cache_->give(sql_, stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int position, const data::Value& value) override {
        rewind();
        int rc = SQLITE_OK;
        if (const auto* text = std::get_if<std::string>(&value)) {
            rc = sqlite3_bind_text64(stmt_, position, text->data(), text->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else if (const auto* number = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt_, position, *number);
        } else if (const auto* when = std::get_if<data::DateTime>(&value)) {
            const std::string iso = when->toIso();
            rc = sqlite3_bind_text64(stmt_, position, iso.data(), iso.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else {
            rc = sqlite3_bind_null(stmt_, position);
        }
        check(db_, rc, "associar parâmetro");
    }

    bool step() override {
        if (done_) return false;
        stepped_ = true;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            done_ = true;
            changes_ = sqlite3_changes64(db_);
            return false;
        }
        // Leave the statement reusable before reporting.
        sqlite3_reset(stmt_);
        fail(db_, rc, "executar comando");
    }

    std::int64_t changes() const override { return changes_; }

    void reset() override {
        rewind();
        check(db_, sqlite3_clear_bindings(stmt_), "limpar parâmetros");
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    ColumnInfo column(int index) const override { return columns().at(index); }
    bool isNull(int index) const override {
        return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
    }

    std::string_view text(int index) const override {
        const auto* p = sqlite3_column_text(stmt_, index);
        if (!p) return {};
        const std::string_view stored(reinterpret_cast<const char*>(p),
                                      static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
        if (data::validUtf8(stored)) return stored;
        return repaired(index, stored);
    }

    data::Value value(int index) const override {
        const int storage = sqlite3_column_type(stmt_, index);
        if (storage == SQLITE_NULL) return {};
        const bool declared = sqlite3_column_decltype(stmt_, index) != nullptr;
        const data::FieldType type = declared ? columns().at(index).type
                                     : storage == SQLITE_TEXT || storage == SQLITE_BLOB
                                         ? data::FieldType::Text
                                         : data::FieldType::Float;
        switch (type) {
            case data::FieldType::Float:
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                    return sqlite3_column_double(stmt_, index);
                return std::string(text(index));
            case data::FieldType::DateTime:
                if (auto when = data::DateTime::fromIso(text(index))) return *when;
                return std::string(text(index));
            case data::FieldType::Text:
                break;
        }
        return std::string(text(index));
    }

  private:
    // SQLite keeps whatever bytes it was given, so a row written before text
    // was checked may hold invalid UTF-8. It is read with the bad bytes
    // replaced (one bad row never fails a whole list) and the read is
    // reported once per connection, for the operator to correct the row.
    std::string_view repaired(int index, std::string_view stored) const {
        const auto column = static_cast<std::size_t>(index);
        if (repaired_.size() <= column) repaired_.resize(column + 1);
        repaired_[column] = data::repairUtf8(stored);
        if (reported_->insert(sql_).second)
            std::cerr << "pedweb: aviso: texto gravado com UTF-8 inválido (coluna "
                      << sqlite3_column_name(stmt_, index)
                      << ") lido com os bytes inválidos trocados por U+FFFD; corrija a linha."
                         " Consulta: "
                      << sql_.substr(0, 200) << std::endl;
        return repaired_[column];
    }

    // What the columns are declared as, read when first asked for: most
    // reads take their values as text and never need it.
    const std::vector<ColumnInfo>& columns() const {
        if (columns_.empty()) {
            const int count = sqlite3_column_count(stmt_);
            columns_.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                columns_.push_back(
                    declaredInfo(sqlite3_column_name(stmt_, i), sqlite3_column_decltype(stmt_, i)));
        }
        return columns_;
    }

    // Back to before the first step, keeping the bindings.
    void rewind() {
        if (!stepped_) return;
        sqlite3_reset(stmt_);  // its code repeats the last step's, already reported
        stepped_ = done_ = false;
        changes_ = 0;
    }

    sqlite3* db_;
    std::shared_ptr<SqliteStatementCache> cache_;
    std::shared_ptr<std::unordered_set<std::string>> reported_;  // reads already reported repaired
    std::string sql_;
    mutable std::vector<std::string> repaired_;  // by column, until the next step
    sqlite3_stmt* stmt_ = nullptr;
    bool stepped_ = false;
    mutable std::vector<ColumnInfo> columns_;
    bool done_ = false;
    std::int64_t changes_ = 0;
};

// SQLite keeps figures of its memory use behind one process-wide mutex that
// every allocation takes, so connections used on different threads queue on
// it (seen as most of a busy server's time in small reads). Nothing reads the
// figures, so they are turned off, once, before SQLite is first used; if it
// was already in use, the call is refused and things stay as they were.
void configureSqlite() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

std::string sqliteSettingsPragmas(const SqliteSettings& settings) {
    // A negative cache_size is in KiB rather than pages.
    return "PRAGMA cache_size=" +
           std::to_string(-std::max<std::int64_t>(settings.cacheBytes >> 10, 64)) +
           "; PRAGMA mmap_size=" + std::to_string(std::max<std::int64_t>(settings.mmapBytes, 0)) +
           ";";
}

SqliteConnection::SqliteConnection(const std::string& path, int busyTimeoutMs, bool asStore,
                                   const SqliteSettings& settings)
    : statements_(std::make_shared<SqliteStatementCache>()) {
    configureSqlite();
    if (asStore) createPrivately(path);
    const int rc = sqlite3_open_v2(
        path.c_str(), &db_,
        SQLITE_OPEN_READWRITE | (asStore ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX |
            SQLITE_OPEN_URI,
        nullptr);
    if (rc != SQLITE_OK) {
        std::string message =
            "abrir o banco " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError(SqlError::Kind::Unavailable, message);
    }
    try {
        check(db_, sqlite3_extended_result_codes(db_, 1), "códigos estendidos");
        check(db_, sqlite3_busy_timeout(db_, busyTimeoutMs), "tempo de espera");
        if (asStore) {
            switchToWriteAheadLog(busyTimeoutMs);
            exec("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        }
        exec(sqliteSettingsPragmas(settings));
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

// The switch to write-ahead logging needs the file to itself for a moment.
// When several processes open a new store together, SQLite answers "locked"
// to all but one of them without calling the busy handler, so the switch is
// retried here until the same busy timeout as every other lock has passed.
void SqliteConnection::switchToWriteAheadLog(int busyTimeoutMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        try {
            exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const SqlError& e) {
            if (e.kind() != SqlError::Kind::Busy || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SqliteConnection::~SqliteConnection() {
    statements_->close();
    // A statement still held elsewhere keeps the connection open until it is
    // finalized (a plain close would refuse and leave it open for good).
    sqlite3_close_v2(db_);
}

bool SqliteConnection::readOnly() {
    return sqlite3_db_readonly(db_, "main") == 1;
}

void SqliteConnection::exec(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqlError(kindOf(sqlite3_extended_errcode(db_)), "executar script: " + message);
    }
}

std::unique_ptr<SqlStatement> SqliteConnection::prepare(std::string_view sql) {
    return std::make_unique<SqliteStatement>(db_, statements_, repairedReads_, sql);
}

void SqliteConnection::begin(bool forWrite) {
    // A writer takes the write lock at once, so that two writers never both
    // read first and then fail to upgrade.
    exec(forWrite ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteConnection::commit() {
    exec("COMMIT");
}

void SqliteConnection::rollback() {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

std::string SqliteConnection::nullSafeEquals(std::string_view lhs, std::string_view rhs) const {
    return std::string(lhs) + " IS " + std::string(rhs);
}

std::string SqliteConnection::byCharacterCode(std::string_view expression) const {
    return std::string(expression);  // BINARY, the default collation
}

}  // namespace pedweb::sql
