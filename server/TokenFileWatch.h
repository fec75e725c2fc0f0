#pragma once
// Keeps a server's accepted tokens equal to its token file while it serves:
// the file is read again when asked (SIGHUP) and when it changes (looked at
// a few times a second). A file that cannot be read or holds a bad line
// leaves the tokens as they were, and says so.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Authentication.h"

namespace pedweb::server {

class TokenFileWatch {
  public:
    using Say = std::function<void(const std::string&)>;

    TokenFileWatch(std::filesystem::path file, std::shared_ptr<AcceptedTokens> tokens, Say say,
                   std::chrono::milliseconds every = std::chrono::milliseconds(250));
    ~TokenFileWatch();
    TokenFileWatch(const TokenFileWatch&) = delete;
    TokenFileWatch& operator=(const TokenFileWatch&) = delete;

    // Reads the file now; `why` goes into what is said.
    void reload(const std::string& why);

  private:
    struct Stamp {
        long long modified = 0, changed = 0, size = -1, inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;
    void watch(std::chrono::milliseconds every);

    std::filesystem::path file_;
    std::shared_ptr<AcceptedTokens> tokens_;
    Say say_;
    std::mutex mutex_;  // one reload at a time; guards seen_ and stopping_
    std::condition_variable wake_;
    Stamp seen_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pedweb::server
