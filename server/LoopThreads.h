#pragma once
// The threads that run the event loop, as many serving it as the moment
// needs. Calls run on the loop's own threads, so while a call runs its thread
// is not reading or writing; a few threads are always left for that beyond
// the calls running. The rest wait aside instead of serving the loop idle:
// every hand-over inside the loop wakes one of the threads serving it, and
// a crowd of idle ones turns each small request into a string of wake-ups.
// A thread is called in when a call starts and no spare one is serving, and
// steps aside again after a while with nothing to do.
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
    // fewer) is wanted for reading and writing.
    void callStarted() {
        if (spare_ + ++calls_ > active_.load()) {
            std::lock_guard lock(mutex_);
            aside_.notify_one();
        }
    }
    void callEnded() { --calls_; }

    // After the loop was stopped: the threads waiting aside end too.
    void stop() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        aside_.notify_all();
    }

  private:
    static constexpr auto kIdleBeforeAside = std::chrono::milliseconds(200);

    std::size_t wanted() const { return std::min(total_, spare_ + calls_.load()); }

    void serve(boost::asio::io_context& io) {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                aside_.wait(lock, [&] { return stopping_ || active_ < wanted(); });
                if (stopping_) return;
                ++active_;
            }
            for (;;) {
                const std::size_t ran = io.run_one_for(kIdleBeforeAside);
                if (io.stopped()) {
                    --active_;
                    return;
                }
                if (ran == 0 && active_ > wanted()) {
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
    std::mutex mutex_;
    std::condition_variable aside_;
    bool stopping_ = false;
};

// The loop told of one call for its length.
class LoopCallHold {
  public:
    explicit LoopCallHold(LoopThreads& loop) : loop_(loop) { loop_.callStarted(); }
    ~LoopCallHold() { loop_.callEnded(); }
    LoopCallHold(const LoopCallHold&) = delete;
    LoopCallHold& operator=(const LoopCallHold&) = delete;

  private:
    LoopThreads& loop_;
};

}  // namespace pedweb::server
