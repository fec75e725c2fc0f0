#pragma once
// Backing up a serving store and restoring it into a new one. SQLite only:
// a PostgreSQL store is saved with its own tools (pg_dump, pg_restore).
#include <filesystem>
#include <string>

namespace pedweb::store {

// Writes a consistent copy of the store to `file` (which must not exist)
// while servers go on serving it.
void backupStore(const std::string& url, const std::filesystem::path& file);

// Fills a store that does not exist yet from a backup, after checking the
// backup is sound, then brings its schema up to date. Returns the schema
// version the backup held.
int restoreStore(const std::filesystem::path& file, const std::string& url);

}  // namespace pedweb::store
