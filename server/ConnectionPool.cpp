#include "ConnectionPool.h"

namespace pedweb::server {

ConnectionPool::ConnectionPool(std::string url, std::size_t size)
    : url_(std::move(url)), size_(size ? size : 1) {}

ConnectionPool::Lease::~Lease() {
    if (pool_) pool_->release(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, sql::openConnection(url_));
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
    if (connection)
        idle_.push_back(std::move(connection));
    else
        --open_;
    available_.notify_one();
}

}  // namespace pedweb::server
