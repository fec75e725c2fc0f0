#pragma once
// One connector per web service at a time, across servers: a session
// advisory lock on PostgreSQL (released when the session ends, also when the
// process dies), a lock row with an owner and a lease on SQLite.
#include <memory>
#include <string>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::sync {

class RunLock {
  public:
    // The lock of the web service, or null when another connector holds it.
    static std::unique_ptr<RunLock> tryAcquire(sql::SqlConnection& db, const std::string& ws,
                                               int leaseSeconds);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Extends the SQLite lease; long runs call it between steps.
    void renew();

  private:
    RunLock(sql::SqlConnection& db, std::string ws, std::string owner, int leaseSeconds);

    sql::SqlConnection& db_;
    std::string ws_;
    std::string owner_;
    int leaseSeconds_;
};

}  // namespace pedweb::sync
