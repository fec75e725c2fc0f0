/*
 * Lends out database connections, reusing idle ones before opening more. A Lease hands its
 * connection back when destroyed, and release() keeps it or frees its slot. The mutex guards idle_
 * and open_, where open_ counts idle and lent connections and those still being opened.
 */
#include "ConnectionPool.h"

namespace pedweb::store {

ConnectionPool::ConnectionPool(std::string url, std::size_t size, sql::SqliteSettings sqlite)
    : url_(std::move(url)), size_(size ? size : 1), sqlite_(sqlite) {}

ConnectionPool::Lease::~Lease() {
    if (pool_) pool_->release(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
    while (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        // A link the database closed meanwhile (a restart) is replaced by a
        // new connection instead of failing the caller's first statement.
        if (connection->usable()) return Lease(*this, std::move(connection));
        // Dropping a dead connection frees its slot, so there is room to open one once idle_ runs
        // empty.
        --open_;
    }
    // The slot is taken before unlocking, so a slow connect neither blocks other threads nor lets
    // them exceed size_.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, sql::openConnection(url_, sql::OpenMode::Store, sqlite_));
    } catch (...) {
        lock.lock();
        --open_;
        available_.notify_one();
        throw;
    }
}

ConnectionPool::Use ConnectionPool::use() {
    std::lock_guard lock(mutex_);
    return {open_ - idle_.size(), open_, size_};
}

void ConnectionPool::release(std::unique_ptr<sql::SqlConnection> connection) {
    std::lock_guard lock(mutex_);
    // A discarded lease arrives here as null and just gives up its slot.
    if (connection && connection->usable())
        idle_.push_back(std::move(connection));
    else
        --open_;
    available_.notify_one();
}

}  // namespace pedweb::store
