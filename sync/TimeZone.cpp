/*
 * Converts between instants and a zone's local date and time, and reads UTC and HTTP date texts as
 * instants. load() parses a binary zone file into a list of periods, each with the offset that
 * holds from its start; utc() builds the one-period case without a file. Both conversions rest on
 * offsetAt(): local() adds the offset to an instant, while instantOf() has to search for it, since
 * the offset depends on the answer. Calendar arithmetic goes through gmtime_r and timegm, so the C
 * library's current zone plays no part in it.
 */
#include "TimeZone.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <cctype>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace pedweb::sync {
namespace {

std::int64_t bigEndian(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    // Four-byte values pass through int32 to keep their sign: FF FF D5 D0 is -10800, three hours
    // west of UTC, and would be 4294956496 without it.
    if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
}

// A zone name is looked up under the system's zone folder only: no absolute
// paths, no "..", nothing but the characters zone names use.
bool plausibleZoneName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+'))
            return false;
    return true;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TimeZone TimeZone::utc() {
    TimeZone zone;
    zone.name_ = "UTC";
    zone.periods_.push_back({std::numeric_limits<std::time_t>::min(), 0});
    zone.lastKnown_ = true;
    return zone;
}

TimeZone TimeZone::load(const std::string& requested) {
    std::string name = requested, path;
    if (name.empty()) {
        const char* tz = std::getenv("TZ");
        name = tz ? tz : "";
        if (!name.empty() && name.front() == ':') name.erase(0, 1);
    }
    if (name.empty()) {
        path = "/etc/localtime";
        name = "local";
    } else if (name == "UTC" || name == "GMT") {
        return utc();
    } else if (!plausibleZoneName(name)) {
        throw std::runtime_error("fuso horário inválido: " + name);
    } else {
        path = "/usr/share/zoneinfo/" + name;
    }
    const std::string bytes = readFile(path);
    // The zone file's first part has 32-bit times; version 2 and later
    // repeat it with 64-bit times, which is what is read here.
    auto refused = [&] { return std::runtime_error("fuso horário desconhecido neste sistema: " + name); };
    if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0) {
        // Falls back to UTC only when the caller named no zone. The test is on `requested`, since
        // `name` holds "local" or the value of TZ by now.
        if (requested.empty()) return utc();
        throw refused();
    }
    auto counts = [&](std::size_t at) {
        struct {
            std::int64_t isut, isstd, leap, time, type, chars;
        } c{bigEndian(bytes, at + 20, 4), bigEndian(bytes, at + 24, 4), bigEndian(bytes, at + 28, 4),
            bigEndian(bytes, at + 32, 4), bigEndian(bytes, at + 36, 4), bigEndian(bytes, at + 40, 4)};
        return c;
    };
    try {
        std::size_t at = 0;
        int width = 4;
        auto c = counts(0);
        if (bytes[4] >= '2') {
            // Skips the whole 32-bit part: its 44-byte header, 5 bytes per change (time plus
            // kind), 6 per offset record, 8 per leap second and the single-byte tables. With 2
            // changes, 2 records and 8 name characters that is 44 + 10 + 12 + 8 = 74, where the
            // second header starts.
            at = 44 + static_cast<std::size_t>(c.time * 5 + c.type * 6 + c.chars + c.leap * 8 +
                                               c.isstd + c.isut);
            c = counts(at);
            width = 8;
        }
        std::size_t p = at + 44;
        std::vector<std::int64_t> starts(static_cast<std::size_t>(c.time));
        for (auto& s : starts) s = bigEndian(bytes, (p += width) - width, width);
        std::vector<int> kinds(static_cast<std::size_t>(c.time));
        for (auto& k : kinds) k = static_cast<unsigned char>(bytes.at(p++));
        std::vector<long> offsets(static_cast<std::size_t>(c.type));
        for (auto& o : offsets) {
            o = static_cast<long>(bigEndian(bytes, p, 4));
            p += 6;
        }
        if (offsets.empty()) throw refused();
        p += static_cast<std::size_t>(c.chars + c.leap * (width + 4) + c.isstd + c.isut);
        TimeZone zone;
        zone.name_ = name;
        // Times before the first listed change use the first offset record; this entry also keeps
        // `periods_` from being empty, which offsetAt() relies on.
        zone.periods_.push_back({std::numeric_limits<std::time_t>::min(), offsets.front()});
        for (std::size_t i = 0; i < starts.size(); ++i)
            zone.periods_.push_back({static_cast<std::time_t>(starts[i]),
                                     offsets.at(static_cast<std::size_t>(kinds[i]))});
        // The footer's rule holds after the last change. A rule without
        // summer time ("<-03>3") is one offset for good; one with summer time
        // is covered by the changes the file lists (to 2037).
        if (width == 8 && p < bytes.size() && bytes[p] == '\n') {
            const std::string rule = bytes.substr(p + 1, bytes.find('\n', p + 1) - p - 1);
            if (!rule.empty() && rule.find(',') == std::string::npos) {
                zone.lastOffset_ = zone.periods_.back().offset;
                zone.lastKnown_ = true;
            }
        }
        return zone;
    } catch (const std::out_of_range&) {
        // Truncated data and a change naming an offset that is not there both end here, through
        // the checked at() calls, and give the same message as an unknown zone.
        throw refused();
    }
}

long TimeZone::offsetAt(std::time_t instant) const {
    long offset = periods_.front().offset;
    for (const Period& period : periods_) {
        // Relies on the periods being in order of start. An instant equal to `from` already
        // belongs to the new period.
        if (period.from > instant) break;
        offset = period.offset;
    }
    return lastKnown_ && instant >= periods_.back().from ? lastOffset_ : offset;
}

data::DateTime TimeZone::local(std::time_t instant) const {
    const std::time_t shifted = instant + offsetAt(instant);
    std::tm t{};
    gmtime_r(&shifted, &t);
    return data::DateTime::fromCalendar(t);
}

std::time_t TimeZone::instantOf(const data::DateTime& local) const {
    std::tm t{};
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    // The wall time is first read as if it were UTC; the instant is that minus the offset. At -3
    // hours, 12:00 gives the guess 15:00 UTC, which maps back to 12:00 and is accepted. When
    // clocks go back, the offset of the day before is tried first and gives the earlier instant.
    const std::time_t wall = timegm(&t);
    // The offset of the instant itself: try the offsets around the wall time.
    for (const std::time_t guess : {wall - offsetAt(wall - 86400), wall - offsetAt(wall + 86400)})
        if (guess + offsetAt(guess) == wall) return guess;
    // Reached when neither guess maps back, as for a time skipped when clocks go forward.
    return wall - offsetAt(wall);
}

std::optional<std::time_t> instantOfGmt(const std::string& iso) {
    // Keeps just the date and time, 19 characters, so a trailing "Z" or fraction is dropped.
    const auto when = data::DateTime::fromIso(iso.substr(0, 19));
    if (!when) return std::nullopt;
    return TimeZone::utc().instantOf(*when);
}

std::string gmtText(std::time_t instant) {
    std::tm utc{};
    gmtime_r(&instant, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    return buffer;
}

std::optional<std::time_t> instantOfHttpDate(const std::string& text) {
    std::tm when{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &when);
    if (!end || *end != '\0') return std::nullopt;
    return timegm(&when);
}

}  // namespace pedweb::sync
