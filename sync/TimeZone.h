#pragma once
// The ERP's time zone, read from the system's zone files, and the instants
// the shop gives in UTC. Received orders are dated in the ERP's local time,
// whatever zone the shop itself is set to.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/Value.h"

namespace pedweb::sync {

class TimeZone {
  public:
    // A zone name of the system's database ("America/Sao_Paulo", "UTC"); ""
    // is this machine's own zone (TZ, else /etc/localtime). Throws
    // std::runtime_error with the user's text for a name it does not know.
    static TimeZone load(const std::string& name);
    static TimeZone utc();

    const std::string& name() const { return name_; }
    // The local date and time of an instant.
    data::DateTime local(std::time_t instant) const;
    // The instant of a local date and time (the earlier one when a clock
    // change makes it ambiguous).
    std::time_t instantOf(const data::DateTime& local) const;

  private:
    struct Period {
        std::time_t from;  // first instant of the period
        long offset;       // seconds east of UTC
    };
    long offsetAt(std::time_t instant) const;

    std::string name_;
    std::vector<Period> periods_;  // by start; never empty
    long lastOffset_ = 0;          // after the last period, when the zone keeps no summer time
    bool lastKnown_ = false;
};

// "YYYY-MM-DDTHH:MM:SS" (the shop's *_gmt fields) as an instant, and back.
std::optional<std::time_t> instantOfGmt(const std::string& iso);
std::string gmtText(std::time_t instant);
// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::optional<std::time_t> instantOfHttpDate(const std::string& text);

}  // namespace pedweb::sync
