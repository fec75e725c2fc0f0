/*
 * Polls the token file from a thread of its own and swaps the accepted tokens when the file's
 * stamp changes. The timer and outside callers both go through reload(), which holds the mutex
 * throughout, so reloads run one after another.
 */
#include "TokenFileWatch.h"

#include <sys/stat.h>

namespace pedweb::server {

TokenFileWatch::TokenFileWatch(std::filesystem::path file, std::shared_ptr<AcceptedTokens> tokens,
                               Say say, std::chrono::milliseconds every)
    : file_(std::move(file)), tokens_(std::move(tokens)), say_(std::move(say)) {
    seen_ = stampNow();
    thread_ = std::thread([this, every] { watch(every); });
}

TokenFileWatch::~TokenFileWatch() {
    {
        // Set under the mutex, so the watcher cannot miss it between testing the flag and going to
        // sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

TokenFileWatch::Stamp TokenFileWatch::stampNow() const {
    struct stat info {};
    // A missing file gives size -1, which differs from an empty one.
    if (::stat(file_.c_str(), &info) != 0) return {};
    return {info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec,
            static_cast<long long>(info.st_size), static_cast<long long>(info.st_ino)};
}

void TokenFileWatch::reload(const std::string& why) {
    std::lock_guard lock(mutex_);
    // Stamped before reading: a change made during the read shows up at the next look, while a bad
    // file is not read again until it changes.
    seen_ = stampNow();
    try {
        TokenSet next = TokenSet::fromFile(file_);
        const std::size_t count = next.size();
        tokens_->replace(std::move(next));
        say_("tokens relidos de " + file_.string() + " (" + why + "): " + std::to_string(count) +
             " token(s) aceito(s)");
    } catch (const std::exception& e) {
        say_(std::string(e.what()) + "; continuam aceitos os tokens de antes (" + why + ")");
    }
}

void TokenFileWatch::watch(std::chrono::milliseconds every) {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, every, [&] { return stopping_; })) {
        if (stampNow() == seen_) continue;
        // reload() takes this same mutex, so it must be free here.
        lock.unlock();
        reload("o arquivo mudou");
        lock.lock();
    }
}

}  // namespace pedweb::server
