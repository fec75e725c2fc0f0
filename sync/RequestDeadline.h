#pragma once
// A total time limit for each request to a shop, whatever it is doing when
// the time is up: connecting, the TLS handshake, the headers or the body.
// The HTTP library bounds each wait for bytes, not the whole, so a shop
// trickling a byte a second would hold a request for ever. A watcher
// thread shuts the request's socket down when its time is up (or when the
// run is told to stop), and the blocked call fails at once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace pedweb::sync {

class RequestDeadline {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Ended { InTime, TimedOut, Cut };

    RequestDeadline();
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    // Every socket the client opens is given here before it connects.
    void watch(int socket);
    // Times one request, to end by `until`.
    void start(Clock::time_point until);
    // Ends the timing: whether the request was cut, and why.
    Ended finish();
    // Cuts the request in progress, and any started later, at once.
    void cut();

  private:
    void run();
    void shutDownLocked();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> until_;
    int socket_ = -1;
    bool timedOut_ = false, cut_ = false, quit_ = false;
    std::thread watcher_;
};

}  // namespace pedweb::sync
