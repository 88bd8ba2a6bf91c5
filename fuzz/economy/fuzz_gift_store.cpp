// Fuzzes what the gifts read back from the store: any stored step and date-time texts, at any
// clock, give a claimable step of -1 to 4, and a claim made now leaves nothing more to claim
// today (no free-gift loop); the hourly gift taken now is not waiting.
// Input: "<step>\n<daily date>\n<hourly time>\n" then 8 bytes of the clock.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "data/configuration.h"
#include "economy/gift_clock.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "tests/support/fuzz_check.h"

namespace {

std::time_t clockNow = 0;

std::string Line(const std::string& text, size_t& at) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool opened = [] {
        pj::Log::SetMinLevel(pj::LogLevel::Error);
        pj::Prefs::Open(":memory:");
        pj::Configuration::Now = [] { return clockNow; };
        return true;
    }();
    (void)opened;
    std::string text(reinterpret_cast<const char*>(data), size);
    int64_t clock = 1773144000; // a noon in 2026
    if (text.size() >= 8) {
        std::memcpy(&clock, text.data() + text.size() - 8, 8);
        text.resize(text.size() - 8);
        // Any day from 1971 to 2400: beyond that the device's date-time text has no meaning.
        clock = 31536000 + static_cast<int64_t>(static_cast<uint64_t>(clock) % 13569465600ULL);
    }
    clockNow = static_cast<std::time_t>(clock);
    size_t at = 0;
    const std::string step = Line(text, at), daily = Line(text, at), hourly = Line(text, at);
    pj::Prefs& p = pj::Prefs::Current();
    p.DeleteAll();
    if (!step.empty()) p.SetInt("dailygift_number", static_cast<int>(std::strtol(step.c_str(), nullptr, 10)));
    if (!daily.empty()) p.SetString("dailygift_date", daily);
    if (!hourly.empty()) p.SetString("hourlygift_time", hourly);

    const int active = pj::GiftClock::DailyGiftActiveDay();
    Check(active >= -1 && active <= 4);
    Check(pj::GiftClock::DailyGiftActiveDay() == active); // asking twice changes nothing
    if (active >= 0) {
        pj::Configuration::SetDailyGift(active, pj::Configuration::DateTimeText(clockNow));
        Check(pj::GiftClock::DailyGiftActiveDay() == -1);
    }
    if (pj::GiftClock::HourlyWaiting()) {
        pj::Configuration::SetGiftTime("hourlygift_time", pj::Configuration::DateTimeText(clockNow));
        Check(!pj::GiftClock::HourlyWaiting());
    }
    return 0;
}
