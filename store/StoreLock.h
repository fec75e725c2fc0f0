#pragma once
// Who may use a store at once: serving servers share it; re-sealing its
// secrets with a new key needs it alone, since a server still running would
// keep the old key and fail every secret it reads or writes afterwards.
// SQLite: a lock on a file beside the store; PostgreSQL: an advisory lock
// held by a connection of its own for as long as the lock is held.
#include <memory>
#include <string>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

class StoreLock {
  public:
    enum class Use { Serving, Alone };

    // Throws StartRefused, saying who holds it, when the other use does.
    StoreLock(const std::string& url, Use use);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    int fd_ = -1;
    std::unique_ptr<sql::SqlConnection> holder_;
};

// The lock file of a SQLite store.
std::string storeLockFile(const std::string& sqlitePath);

}  // namespace pedweb::store
