#include "ArrivingText.h"

#include <utility>

namespace pedweb::http::detail {

void ArrivingText::give(std::string block) {
    if (block.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        if (ended_) return;
        waiting_.push_back(std::move(block));
    }
    arrived_.notify_one();
}

void ArrivingText::end() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    arrived_.notify_one();
}

void ArrivingText::giveUp() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        waiting_.clear();
    }
    arrived_.notify_one();
}

ArrivingText::Ch ArrivingText::more() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !waiting_.empty() || ended_; });
    if (waiting_.empty()) return '\0';
    before_ += current_.size();
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    at_ = current_.data();
    end_ = at_ + current_.size();
    return *at_;
}

}  // namespace pedweb::http::detail
