#pragma once
// A bounded set of store connections shared by the worker threads; each
// request borrows one for its whole duration.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

class ConnectionPool {
  public:
    ConnectionPool(std::string url, std::size_t size, sql::SqliteSettings sqlite = {});
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<sql::SqlConnection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)),
              connection_(std::move(other.connection_)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        sql::SqlConnection& operator*() const { return *connection_; }
        sql::SqlConnection* operator->() const { return connection_.get(); }
        // The connection is broken: close it instead of returning it.
        void discard() { connection_.reset(); }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<sql::SqlConnection> connection_;
    };

    // Waits for a free connection, opening a new one while under the size.
    Lease acquire();

    struct Use {
        std::size_t inUse = 0, open = 0, size = 0;
    };
    Use use();

  private:
    void release(std::unique_ptr<sql::SqlConnection> connection);

    std::string url_;
    std::size_t size_;
    sql::SqliteSettings sqlite_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<sql::SqlConnection>> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
};

}  // namespace pedweb::store
