#include "RequestDeadline.h"

#include <sys/socket.h>

namespace pedweb::sync {

RequestDeadline::RequestDeadline() : watcher_([this] { run(); }) {}

RequestDeadline::~RequestDeadline() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

void RequestDeadline::watch(int socket) {
    std::lock_guard lock(mutex_);
    socket_ = socket;
    // A socket opened after the time ran out (a reconnect) goes the same way.
    if (until_ && (timedOut_ || cut_)) shutDownLocked();
}

void RequestDeadline::start(Clock::time_point until) {
    {
        std::lock_guard lock(mutex_);
        until_ = until;
        timedOut_ = false;
        if (cut_) shutDownLocked();
    }
    changed_.notify_all();
}

RequestDeadline::Ended RequestDeadline::finish() {
    std::lock_guard lock(mutex_);
    until_.reset();
    if (cut_) return Ended::Cut;
    return timedOut_ ? Ended::TimedOut : Ended::InTime;
}

void RequestDeadline::cut() {
    {
        std::lock_guard lock(mutex_);
        cut_ = true;
        if (until_) shutDownLocked();
    }
    changed_.notify_all();
}

void RequestDeadline::shutDownLocked() {
    // Only shut down, never closed here: the client still owns the socket,
    // and its next read or write fails at once.
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

void RequestDeadline::run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!until_ || timedOut_) {
            changed_.wait(lock);
            continue;
        }
        const auto until = *until_;
        if (changed_.wait_until(lock, until) == std::cv_status::timeout && until_ &&
            *until_ == until && Clock::now() >= until) {
            timedOut_ = true;
            shutDownLocked();
        }
    }
}

}  // namespace pedweb::sync
