#pragma once
// The store's schema and its migrations, recorded in SCHEMA_VERSION.
#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

// Latest schema version this build knows.
int latestSchemaVersion();

// Brings the store to the latest version, each migration in its own
// transaction. Returns the version found before (0: a new, empty store).
int migrate(sql::SqlConnection& db);

}  // namespace pedweb::store
