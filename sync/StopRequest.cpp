/*
 * Keeps a one-way stop flag, read, set and awaited under one mutex. Only the first request's
 * reason is kept. Attaching a deadline after the stop cuts it at once, so a request that starts
 * late is cut too.
 */
#include "StopRequest.h"

#include "RequestDeadline.h"

namespace pedweb::sync {

void StopRequest::request(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        if (requested_) return;
        requested_ = true;
        reason_ = why;
        // Cut under the lock: detach cannot return meanwhile, so its caller cannot destroy the
        // deadline during the call.
        if (deadline_) deadline_->cut();
    }
    stopped_.notify_all();
}

bool StopRequest::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

std::string StopRequest::reason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

bool StopRequest::waitFor(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return stopped_.wait_for(lock, wait, [this] { return requested_; });
}

void StopRequest::attach(RequestDeadline* deadline) {
    std::lock_guard lock(mutex_);
    deadline_ = deadline;
    if (requested_) deadline->cut();
}

void StopRequest::detach(RequestDeadline* deadline) {
    std::lock_guard lock(mutex_);
    if (deadline_ == deadline) deadline_ = nullptr;
}

}  // namespace pedweb::sync
