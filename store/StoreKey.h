#pragma once
// The key of a store: the store keeps one value sealed under the key that
// seals its secrets, so that a server started with another key is refused
// before it reads or seals anything, and keys are never mixed.
#include <cstddef>

#include "SecretBox.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

// True when the store keeps anything sealed: its key check or a secret.
bool storeHoldsSealedValues(sql::SqlConnection& db);

// Makes sure `secrets` holds the store's key. A store without a key check
// gets one now, once every secret it keeps has been opened with this key.
// Throws SecretError naming the mismatch.
void adoptStoreKey(sql::SqlConnection& db, const SecretBox& secrets);

// Inside a write transaction that seals a value: the store's key is still
// `secrets` (another process may have re-sealed the store meanwhile).
// Holds the key check against a concurrent re-seal until the transaction ends.
void confirmStoreKey(sql::SqlConnection& db, const SecretBox& secrets);

// Re-seals every stored secret and the key check under `next`, in one
// transaction; `current` must be the store's key. Returns the secrets re-sealed.
std::size_t resealStore(sql::SqlConnection& db, const SecretBox& current, const SecretBox& next);

}  // namespace pedweb::store
