#pragma once
// Slows down guessing: after a few wrong tokens from one address, each
// further refusal to it is answered only after a pause that doubles with
// every wrong token, up to a bound, and is forgotten after a quiet minute.
// Right tokens are never paused, so the desks behind a shared address (a
// balancer) keep working while one of them keeps sending a wrong token.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pedweb::server {

class WrongTokenPause {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr unsigned kFree = 5;  // wrong tokens answered at once
    static constexpr std::chrono::milliseconds kFirstPause{250};
    static constexpr std::chrono::milliseconds kLongestPause{10'000};
    static constexpr std::chrono::seconds kForgetAfter{60};
    static constexpr std::size_t kMaxAddresses = 4096;

    // A wrong token from `address`: how long to wait before refusing it.
    std::chrono::milliseconds failed(const std::string& address, Clock::time_point now = Clock::now());

  private:
    struct Record {
        unsigned failures = 0;
        Clock::time_point last;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Record> byAddress_;
};

}  // namespace pedweb::server
