#pragma once
// The threads that run the event loop, as many serving it as the moment
// needs. Calls run on the loop's own threads, so while a call runs its thread
// is not reading or writing; a few threads are always left for that beyond
// the calls running. The rest wait aside instead of serving the loop idle:
// every hand-over inside the loop wakes one of the threads serving it, and
// a crowd of idle ones turns each small request into a string of wake-ups.
// A thread is called in when a call starts and no spare one is serving, and
// steps aside again after a while with nothing to do.
//
// A call on the only connection open calls no one in at its start: nothing
// else waits to be read or written then, and for a small call the hand-over
// costs more than the call (measured: a lone client's small calls took
// about half the server's CPU time without it). One thread waiting aside
// looks every few milliseconds while such calls go on; when one has run that
// long, it calls itself in, so a long call still leaves the loop served (a
// connection opened meanwhile is accepted and answered) as before.
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace pedweb::server {

class LoopThreads {
  public:
    // `spare` threads serve beside at most `calls` calls running at once.
    LoopThreads(std::size_t spare, std::size_t calls)
        : spare_(std::max<std::size_t>(spare, 1)), total_(spare_ + calls) {}
    LoopThreads(const LoopThreads&) = delete;
    LoopThreads& operator=(const LoopThreads&) = delete;

    // Serves `io` on the calling thread and total - 1 others until it stops.
    void run(boost::asio::io_context& io) {
        std::vector<std::thread> others;
        for (std::size_t i = 1; i < total_; ++i) others.emplace_back([&] { serve(io); });
        serve(io);
        for (auto& t : others) t.join();
    }

    // A loop thread goes into a call (or comes out of it): one more (one
    // fewer) is wanted for reading and writing. `alone`: the call's
    // connection is the only one open.
    void callStarted(bool alone) {
        if (alone) {
            ++loneStarts_;
            ++loneCalls_;
            // Only a watcher that stopped looking is woken.
            if (!watching_.load()) {
                std::lock_guard lock(mutex_);
                aside_.notify_one();
            }
            return;
        }
        if (spare_ + ++calls_ > active_.load()) {
            std::lock_guard lock(mutex_);
            aside_.notify_one();
        }
    }
    void callEnded(bool alone) {
        if (!alone) {
            --calls_;
        } else if (--loneCalls_ == 0) {
            longLoneCall_ = false;
        }
    }

    // After the loop was stopped: the threads waiting aside end too.
    void stop() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        aside_.notify_all();
    }

  private:
    static constexpr auto kIdleBeforeAside = std::chrono::milliseconds(200);
    // How often calls on the only connection are looked at, and so how long
    // one runs before a thread is called in beside it.
    static constexpr auto kLoneCallLook = std::chrono::milliseconds(2);

    std::size_t wanted() const {
        return std::min(total_, spare_ + calls_.load() + (longLoneCall_.load() ? 1 : 0));
    }

    // Waits aside until this thread is wanted (false: stopping). One thread
    // waiting aside watches the calls on a lone connection meanwhile, while
    // they go on.
    bool waitAside(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            if (stopping_) return false;
            if (active_ < wanted()) return true;
            if (watcher_ || (loneCalls_ == 0 && !watching_)) {
                aside_.wait(lock);
                continue;
            }
            watcher_ = true;
            watching_ = true;
            const std::size_t seen = loneStarts_;
            aside_.wait_for(lock, kLoneCallLook);
            watcher_ = false;
            if (loneCalls_ > 0 && loneStarts_ == seen) {
                // None started meanwhile and one runs: it has run a while.
                longLoneCall_ = true;
            } else if (loneStarts_ == seen) {
                // The lone connection went quiet: its next call wakes a
                // watcher, unless it began while this one was stopping.
                watching_ = false;
                if (loneStarts_ != seen) watching_ = true;
            }
        }
    }

    void serve(boost::asio::io_context& io) {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (!waitAside(lock)) return;
                ++active_;
            }
            // Where only lone calls run, a thread beyond those wanted steps
            // aside after a while even when it finds work, since it takes
            // that work from a thread that would have done it anyway.
            std::chrono::steady_clock::time_point surplusSince{};
            for (;;) {
                const std::size_t ran = io.run_one_for(kIdleBeforeAside);
                if (io.stopped()) {
                    --active_;
                    return;
                }
                if (active_ <= wanted()) {
                    surplusSince = {};
                    continue;
                }
                bool leave = ran == 0;
                if (!leave && calls_ == 0) {
                    const auto now = std::chrono::steady_clock::now();
                    if (surplusSince == std::chrono::steady_clock::time_point{})
                        surplusSince = now;
                    leave = now - surplusSince >= kIdleBeforeAside;
                }
                if (leave) {
                    std::lock_guard lock(mutex_);
                    if (active_ > wanted()) {
                        --active_;
                        break;
                    }
                }
            }
        }
    }

    const std::size_t spare_;
    const std::size_t total_;
    std::atomic<std::size_t> calls_{0};
    std::atomic<std::size_t> active_{0};
    // Calls on a lone connection: running, started so far, and whether one
    // has run long enough to want a thread beside it.
    std::atomic<std::size_t> loneCalls_{0};
    std::atomic<std::size_t> loneStarts_{0};
    std::atomic<bool> longLoneCall_{false};
    // A thread waiting aside looks at the lone calls (`watcher_`, under the
    // mutex); `watching_` stays set while they go on, so their starts need
    // not wake anyone.
    bool watcher_ = false;
    std::atomic<bool> watching_{false};
    std::mutex mutex_;
    std::condition_variable aside_;
    bool stopping_ = false;
};

// The loop told of one call for its length; `alone` as callStarted's.
class LoopCallHold {
  public:
    LoopCallHold(LoopThreads& loop, bool alone) : loop_(loop), alone_(alone) {
        loop_.callStarted(alone_);
    }
    ~LoopCallHold() { loop_.callEnded(alone_); }
    LoopCallHold(const LoopCallHold&) = delete;
    LoopCallHold& operator=(const LoopCallHold&) = delete;

  private:
    LoopThreads& loop_;
    const bool alone_;
};

}  // namespace pedweb::server
