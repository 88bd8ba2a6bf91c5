// GiftClock: the dates of the daily and hourly gifts. Stored date-time texts are read with
// the settings store's format; a text that no longer parses (a changed date format, a broken
// store) counts as absent, that is a day ago, like a fresh install: the next claim writes a
// good one, so it can neither crash nor pay again and again.
// Deliberately no payments: the dialogs pay.
#pragma once

#include <ctime>
#include <string>

namespace pj {

class GiftClock {
public:
    static constexpr double kHourlySeconds = 1800; // the hourly gift waits half an hour

    static std::time_t Now();
    // The stored date-time under `key`, or a day before now when absent or unreadable.
    static std::time_t Stored(const std::string& key);
    // Calendar days from `last`'s day to `now`'s day in local time (negative when last is later).
    static int CalendarDaysBetween(std::time_t last, std::time_t now);

    // The claimable daily-gift step's index (0 for step 1 ... 4 for step 5) or -1; a gap of two
    // days or a finished streak stores the reset pair (-2, yesterday) first.
    static int DailyGiftActiveDay();

    // Seconds since the last hourly gift (negative while the clock is behind it).
    static double HourlySecondsSince();
    // More than half an hour has passed.
    static bool HourlyWaiting();
};

} // namespace pj
