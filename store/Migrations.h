#pragma once
// How the store's schema steps are applied: each step in one transaction
// together with the SCHEMA_VERSION row it brings, every statement of it
// skipped when what it creates is already there, so that a step can be run
// again over a store that holds part or all of it.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

struct MigrationStep {
    std::string_view sql;       // for every database
    std::string_view postgres;  // PostgreSQL only, after sql
    std::string_view what = {}; // what the step brings, in the operator's words
};

// Stores made before a step changed its number: they hold `table` (made by
// the step that is now `version`) under a lower recorded version, so their
// recorded numbers do not mean today's steps. Every step below `version` is
// applied again over them (each skips what is already there).
struct EarlierNumbering {
    std::string_view table;
    int version = 0;
};

// A step that failed; the store is left at the version before it.
class MigrationFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Brings the store through `steps` (step i brings version i + 1). Returns
// the highest version recorded before (0: a new, empty store).
int runMigrations(sql::SqlConnection& db, std::span<const MigrationStep> steps,
                  const EarlierNumbering& earlier = {});

// Runs a schema script statement by statement, skipping each CREATE TABLE,
// CREATE INDEX and ALTER TABLE ... ADD COLUMN whose object exists already.
// Other statements run as written and must be safe to run twice.
void applyIdempotently(sql::SqlConnection& db, std::string_view script);

// The script's statements, split at the semicolons outside quotes and
// comments, each without its semicolon and surrounding blanks.
std::vector<std::string> splitStatements(std::string_view script);

// What the store holds, by the database's own catalogue (names compared
// without regard to case).
bool tableExists(sql::SqlConnection& db, std::string_view table);
bool indexExists(sql::SqlConnection& db, std::string_view index);
bool columnExists(sql::SqlConnection& db, std::string_view table, std::string_view column);

}  // namespace pedweb::store
