#pragma once
// Pagination a shop cannot stretch for ever: at most a set number of pages
// of one list per run, and the end of the list when a page brings nothing
// new (empty, or only objects an earlier page of this run already brought:
// the same page again), whatever page count the shop announces.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>

namespace pedweb::sync {

class PageGuard {
  public:
    enum class Verdict { Go, End, Repeated };

    explicit PageGuard(long long maxPages) : maxPages_(maxPages) {}

    // What to make of a page just read (its elements' "id"s).
    Verdict check(const nlohmann::json& items);
    // Whether a page after `page` (1-based) may still be asked for.
    bool mayAskAfter(long long page) const { return page < maxPages_; }
    long long maxPages() const { return maxPages_; }

  private:
    long long maxPages_;
    std::unordered_set<std::string> seen_;
};

}  // namespace pedweb::sync
