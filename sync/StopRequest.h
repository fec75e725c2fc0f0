#pragma once
// A stop asked for from outside a run (SIGTERM, SIGINT, SIGHUP): the shop
// request in progress is cut, the run ends with its log row closed as a
// failure naming the cause, and a waiting loop wakes at once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace pedweb::sync {

class RequestDeadline;

class StopRequest {
  public:
    // Safe from any thread.
    void request(const std::string& why);
    bool requested() const;
    std::string reason() const;
    // Waits up to `wait`; true when a stop was asked for.
    bool waitFor(std::chrono::milliseconds wait);

    // The deadline of the request in progress, cut when a stop comes.
    void attach(RequestDeadline* deadline);
    void detach(RequestDeadline* deadline);

  private:
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool requested_ = false;
    std::string reason_;
    RequestDeadline* deadline_ = nullptr;
};

}  // namespace pedweb::sync
