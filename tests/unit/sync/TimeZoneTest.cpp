// The ERP's zone read from the system's zone files: offsets past and
// present, summer time, the way back from local time, and names refused.
#include <gtest/gtest.h>

#include "sync/TimeZone.h"

namespace pedweb::sync {
namespace {

TEST(TimeZoneTest, LocalTimesOfUtcInstants) {
    struct Case {
        const char* zone;
        const char* utc;
        const char* local;
    };
    const Case cases[] = {
        {"America/Sao_Paulo", "2026-12-19T15:00:00", "2026-12-19T12:00:00"},
        {"America/Sao_Paulo", "2000-01-01T02:00:00", "2000-01-01T00:00:00"},  // summer time then
        {"Europe/Berlin", "2035-07-01T12:00:00", "2035-07-01T14:00:00"},
        {"Europe/Berlin", "2035-12-01T12:00:00", "2035-12-01T13:00:00"},
        {"UTC", "2026-12-19T15:00:00", "2026-12-19T15:00:00"},
        {"Asia/Kolkata", "2026-12-19T15:00:00", "2026-12-19T20:30:00"},
    };
    for (const Case& c : cases) {
        const TimeZone zone = TimeZone::load(c.zone);
        const std::time_t instant = *instantOfGmt(c.utc);
        EXPECT_EQ(zone.local(instant).toIso(), c.local) << c.zone << " " << c.utc;
        EXPECT_EQ(zone.instantOf(*data::DateTime::fromIso(c.local)), instant) << c.zone << " " << c.local;
    }
}

TEST(TimeZoneTest, NamesOutsideTheZoneFolderOrUnknownAreRefused) {
    for (const char* name : {"../../etc/passwd", "/etc/localtime", "Nowhere/City", "America/Sao Paulo"})
        EXPECT_THROW(TimeZone::load(name), std::runtime_error) << name;
}

TEST(TimeZoneTest, HttpDatesAreTheShopsClock) {
    EXPECT_EQ(gmtText(*instantOfHttpDate("Sat, 19 Dec 2026 03:22:14 GMT")), "2026-12-19T03:22:14");
    EXPECT_FALSE(instantOfHttpDate("ontem"));
}

}  // namespace
}  // namespace pedweb::sync
