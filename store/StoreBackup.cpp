/*
 * Copies a SQLite store out to a file or back into a new database. Both directions first turn the
 * address into a path, which refuses PostgreSQL, and both use the same copy routine. A restore
 * checks the target and the backup before copying, so a refused backup writes nothing to the
 * target.
 */
#include "StoreBackup.h"

#include <stdexcept>

#include "Schema.h"
#include "StoreSetup.h"
#include "adapters/sql/SqlConnection.h"
#include "adapters/sql/SqliteCopy.h"

namespace pedweb::store {
namespace {

// what is the option name that opens the error message.
std::string sqliteFileOf(const std::string& url, const char* what) {
    const std::string path = sql::sqlitePath(url);
    if (path.empty())
        throw std::runtime_error(std::string(what) +
                                 " vale para bancos SQLite; um banco PostgreSQL se copia com "
                                 "pg_dump e se restaura com pg_restore");
    return path;
}

}  // namespace

void backupStore(const std::string& url, const std::filesystem::path& file) {
    const std::string path = sqliteFileOf(url, "--backup");
    requireStore(url);
    sql::copySqliteDatabase(path, file.string());
}

int restoreStore(const std::filesystem::path& file, const std::string& url) {
    const std::string path = sqliteFileOf(url, "--restore");
    if (!std::filesystem::exists(file))
        throw std::runtime_error("a cópia " + file.string() + " não existe");
    // A leftover -wal file counts as well, because SQLite would pair it by name with the restored
    // database.
    if (std::filesystem::exists(path) || std::filesystem::exists(path + "-wal"))
        throw std::runtime_error("o banco " + path +
                                 " já existe; --restore só grava num banco novo (mova o atual "
                                 "para outro lugar antes)");
    const std::string findings = sql::checkSqliteIntegrity(file.string());
    if (findings != "ok")
        throw std::runtime_error("a cópia " + file.string() + " está danificada: " + findings);
    if (!storeExists("sqlite:" + file.string()))
        throw std::runtime_error("a cópia " + file.string() + " não é um banco do pedweb");
    sql::copySqliteDatabase(file.string(), path);
    // Opened after the copy, since migrate needs the restored tables.
    auto db = sql::openConnection(url);
    return migrate(*db);
}

}  // namespace pedweb::store
