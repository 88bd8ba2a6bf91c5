// GiftClock: calendar days and gift times on the settings store.
#include "economy/gift_clock.h"

#include "data/configuration.h"
#include "engine/log.h"

namespace pj {

namespace {
// Decides when the daily and hourly gifts are due, from the date texts that the settings store
// keeps. Stored turns a text into a time, LocalDay turns a time into a local day number, and the
// daily rule compares two such numbers while the hourly rule compares plain seconds. The only
// thing written here is the reset pair of a broken or finished streak.
constexpr std::time_t kDay = 24 * 3600;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end: 1970-01-01 becomes day 306
    // of 1969 and comes out as 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

long LocalDay(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return DaysFromCivil(tm.tm_year + 1900L, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
}
} // namespace

std::time_t GiftClock::Now() { return Configuration::Now(); }

std::time_t GiftClock::Stored(const std::string& key) {
    const std::string text = key == "dailygift_date" ? Configuration::GetDailyGiftDate() : Configuration::GetGiftTime(key);
    const std::time_t t = Configuration::ParseDateTime(text);
    if (t > 0) return t;
    Log::Warn("Pondjump GiftClock.Stored: unreadable date '" + text + "' under " + key + ", read as a day ago");
    return Now() - kDay;
}

// Midnights count, not hours: 23:59 to 00:01 is one day.
int GiftClock::CalendarDaysBetween(std::time_t last, std::time_t now) { return static_cast<int>(LocalDay(now) - LocalDay(last)); }

int GiftClock::DailyGiftActiveDay() {
    const std::time_t now = Now();
    const std::time_t last = Stored("dailygift_date");
    const int n = Configuration::GetDailyGiftNumber();
    auto reset = [now] {
        Configuration::SetDailyGift(-2, Configuration::DateTimeText(now - kDay));
        return 0;
    };
    if (last > now) return -1;
    const int days = CalendarDaysBetween(last, now);
    if (days >= 2) return reset();
    if (days == 1) {
        // A stored step beyond the streak (a broken store) ends it like step 5 does.
        if (n >= 4) return reset();
        // After a reset the stored -2 gives -1, raised to step 0; a stored 1 gives 2.
        return n + 1 < 0 ? 0 : n + 1;
    }
    return -1;
}

double GiftClock::HourlySecondsSince() { return std::difftime(Now(), Stored("hourlygift_time")); }

bool GiftClock::HourlyWaiting() { return HourlySecondsSince() > kHourlySeconds; }

} // namespace pj
