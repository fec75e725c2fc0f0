#include "SqliteCopy.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "SqlConnection.h"
#include "SqliteConnection.h"

namespace pedweb::sql {
namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

Handle open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Handle handle(db);
    if (rc != SQLITE_OK)
        throw SqlError(SqlError::Kind::Unavailable,
                       "abrir o banco " + path + ": " +
                           (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, 5000);
    return handle;
}

}  // namespace

void copySqliteDatabase(const std::string& source, const std::string& target) {
    if (!std::filesystem::exists(source))
        throw SqlError(SqlError::Kind::Unavailable, "o banco " + source + " não existe");
    if (std::filesystem::exists(target))
        throw SqlError(SqlError::Kind::General,
                       "o arquivo " + target + " já existe; escolha outro nome");
    const std::string partial = target + ".parcial";
    std::filesystem::remove(partial);
    // A copy holds the same secrets and records as the store: its owner's only.
    createPrivately(partial);
    {
        Handle from = open(source, SQLITE_OPEN_READONLY);
        Handle to = open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw SqlError(SqlError::Kind::General,
                           std::string("iniciar a cópia: ") + sqlite3_errmsg(to.get()));
        // All pages in one step: the copy is a single read transaction on
        // the source, so it is one consistent point even while others write.
        int rc = SQLITE_OK;
        for (int attempt = 0; attempt < 100; ++attempt) {
            rc = sqlite3_backup_step(backup, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
            sqlite3_sleep(50);
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            const std::string cause = sqlite3_errstr(rc);
            to.reset();
            std::filesystem::remove(partial);
            throw SqlError(SqlError::Kind::General, "copiar o banco " + source + ": " + cause);
        }
    }
    std::filesystem::rename(partial, target);
}

std::string checkSqliteIntegrity(const std::string& path) {
    Handle db = open(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db.get());
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    std::string findings;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (!findings.empty()) findings += "; ";
        findings += reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    }
    if (rc != SQLITE_DONE) return sqlite3_errmsg(db.get());
    return findings;
}

}  // namespace pedweb::sql
