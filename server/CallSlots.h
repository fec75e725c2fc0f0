#pragma once
// How many calls run at once. A request read whole runs its call at once on
// the thread that read it when a slot is free, so a small call is read,
// answered and written without handing it to another thread; otherwise it
// waits in line, and the thread that ends a call hands its slot straight to
// the next one in line. The threads beyond the slots keep reading and writing
// other connections while every slot is busy.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace pedweb::server {

class CallSlots {
  public:
    explicit CallSlots(std::size_t slots) : slots_(slots ? slots : 1) {}
    CallSlots(const CallSlots&) = delete;
    CallSlots& operator=(const CallSlots&) = delete;

    // True when a slot was taken for the caller, who runs its call now and
    // then calls leave(). Otherwise `start` is kept and run later, by the
    // thread that frees a slot, with that slot already taken for it.
    bool enterOrWait(std::function<void()> start) {
        std::lock_guard lock(mutex_);
        if (running_ < slots_) {
            ++running_;
            return true;
        }
        waiting_.push_back(std::move(start));
        return false;
    }

    // Frees the caller's slot, or hands it to the call first in line.
    void leave() {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                --running_;
                return;
            }
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        next();
    }

    // Drops the calls still in line (when the server has stopped).
    void clear() {
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(waiting_);
    }

    std::size_t slots() const { return slots_; }

  private:
    const std::size_t slots_;
    std::mutex mutex_;
    std::size_t running_ = 0;
    std::deque<std::function<void()>> waiting_;
};

// A slot held for the length of one call.
class CallSlotHold {
  public:
    explicit CallSlotHold(CallSlots& slots) : slots_(slots) {}
    ~CallSlotHold() { slots_.leave(); }
    CallSlotHold(const CallSlotHold&) = delete;
    CallSlotHold& operator=(const CallSlotHold&) = delete;

  private:
    CallSlots& slots_;
};

}  // namespace pedweb::server
