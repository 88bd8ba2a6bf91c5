// Fuzzes the reading of the challenge list (assets/scenes/challenges.json): any text either
// gives a list of known kinds, each with its fields as read, or is refused and leaves the list
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "economy/achievement_obj.h"
#include "engine/log.h"
#include "scenes/challenge_screens.h"
#include "tests/support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        pj::Log::SetMinLevel(pj::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    auto& list = pj::AchievementObj::List();
    list.assign(3, pj::AchievementObj{}); // a marker: a refused text must leave it
    std::string error;
    const bool ok = pj::ParseChallengeList(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!ok) {
        Check(list.size() == 3);
        Check(!error.empty());
        return 0;
    }
    for (const pj::AchievementObj& a : list) {
        const int k = static_cast<int>(a.type);
        Check(k >= 1 && k <= pj::kAchievementTypeCount);
        Check(!pj::AchievementTypeName(a.type).empty());
        Check(a.status == pj::AchievementStatus::NONE);
    }
    return 0;
}
