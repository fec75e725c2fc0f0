#pragma once
// Whole-database copies of SQLite files with SQLite's online backup: the
// copy is one consistent snapshot of the source, taken while other
// connections go on writing to it (in WAL mode they are not held).
#include <string>

namespace pedweb::sql {

// Copies the database at `source` (which must exist) into a new file at
// `target`: written beside it first and moved into place only when whole,
// so a failed copy never leaves a partial file under that name. Throws
// SqlError when `target` exists or either side fails.
void copySqliteDatabase(const std::string& source, const std::string& target);

// "ok" when SQLite finds the database at `path` sound, else its findings.
std::string checkSqliteIntegrity(const std::string& path);

}  // namespace pedweb::sql
