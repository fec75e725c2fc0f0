/*
 * Counts wrong tokens per address under one mutex and returns the pause for the caller to apply;
 * it never sleeps itself. The table is bounded by dropping stale records, then the oldest.
 */
#include "WrongTokenPause.h"

#include <algorithm>

namespace pedweb::server {

std::chrono::milliseconds WrongTokenPause::failed(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (byAddress_.size() >= kMaxAddresses && !byAddress_.contains(address)) {
        std::erase_if(byAddress_, [&](const auto& entry) { return now - entry.second.last > kForgetAfter; });
        // Still full: many addresses guessing at once. The oldest go first.
        while (byAddress_.size() >= kMaxAddresses) {
            auto oldest = std::min_element(byAddress_.begin(), byAddress_.end(),
                                           [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
            byAddress_.erase(oldest);
        }
    }
    Record& record = byAddress_[address];
    // A quiet spell starts the count afresh even when the record was not purged.
    if (record.failures && now - record.last > kForgetAfter) record.failures = 0;
    record.last = now;
    ++record.failures;
    if (record.failures <= kFree) return std::chrono::milliseconds(0);
    // With 5 free, failure 6 gives 250 ms, 7 gives 500, 11 gives 8000 and 12 reaches the 10000
    // bound. Capping at 16 keeps the shift in range.
    const unsigned doublings = std::min(record.failures - kFree - 1, 16u);
    return std::min(kFirstPause * (1u << doublings), kLongestPause);
}

}  // namespace pedweb::server
