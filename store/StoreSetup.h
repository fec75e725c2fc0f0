#pragma once
// What the programs check and make before they use a store: the store
// itself, its key file and its key.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "SecretBox.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

// A start refused because something the store needs is missing; starting
// again cannot help until the operator acts.
class StartRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether the store exists with pedweb's schema. A SQLite file is never
// created by asking; an unreachable PostgreSQL server throws.
bool storeExists(const std::string& url);

// Refuses to go on, with the operator's message, when the store is missing:
// a lost store must not be replaced by an empty one unnoticed.
void requireStore(const std::string& url);

// Prepares a store without serving it: migrations and the store's key, then
// the demo data when asked and the store holds none. Returns true when it
// seeded.
bool prepareStore(sql::SqlConnection& db, const SecretBox& secrets, bool seedDemoData);

// The refusal of a key that is not the store's (or a key file that cannot
// be read), naming the key file; every program that opens a store's
// secrets refuses a start with this same text.
StartRefused wrongStoreKey(const SecretError& why, const std::filesystem::path& keyFile);

// Makes sure `secrets` (read from `keyFile`) is the store's key before
// anything stored is opened or sealed (adoptStoreKey); throws
// wrongStoreKey's refusal when it is not.
void requireStoreKey(sql::SqlConnection& db, const SecretBox& secrets,
                     const std::filesystem::path& keyFile);

// The key for creating or migrating a store: read from the key file; made
// (random, mode 0600) only when the file is missing and the store keeps
// nothing sealed, since a new key could not open what an old one sealed.
SecretBox keyForInit(const std::string& url, const std::filesystem::path& keyFile);

// Refuses to serve a store this process can read but not write (a SQLite
// file restored as another user, a PostgreSQL standby or a role without
// the right to write): every write would fail, so the start stops with
// the cause. Tries a write that is rolled back.
void requireWritableStore(sql::SqlConnection& db);

}  // namespace pedweb::store
