// The kinds and statuses of the challenges, shared by the stores (which ask for checks), the run
// (which counts), the results and login screens (which report) and the challenge list itself.
// A kind's name is its localisation key and the suffix of its stored status "achie_" + name.
// Deliberately no logic: evaluating a challenge is economy/achievement_obj.
#pragma once

#include <array>
#include <string_view>

namespace pj {

enum class AchievementStatus { NONE = 0, UNLOCK = 1, RECEIVED = 2, LOCK = 3 };

enum class AchievementType {
    LOGIN_1ST = 1,
    SCORE_100,
    SCORE_250,
    SCORE_500,
    SCORE_1000,
    STARS_1,
    STARS_10,
    STARS_ALL,
    UNLOCK_SONG_5,
    UNLOCK_SONG_10,
    UNLOCK_SONG_ALL,
    PERFECT_10,
    UNLOCK_BALL_5,
    UNLOCK_BALL_10,
    UNLOCK_BALL_ALL,
    UNLOCK_THEME_2,
    UNLOCK_THEME_ALL,
    RETRY_50,
    RETRY_100,
    REVIVE_20,
    REVIVE_50,
    HIGHEST_SCORE,
    FB_SHARE,
    TWITTER_SHARE,
};

inline constexpr int kAchievementTypeCount = 24;

inline constexpr std::array<std::string_view, kAchievementTypeCount> kAchievementTypeNames = {
    "LOGIN_1ST",     "SCORE_100",      "SCORE_250",       "SCORE_500",      "SCORE_1000",       "STARS_1",
    "STARS_10",      "STARS_ALL",      "UNLOCK_SONG_5",   "UNLOCK_SONG_10", "UNLOCK_SONG_ALL",  "PERFECT_10",
    "UNLOCK_BALL_5", "UNLOCK_BALL_10", "UNLOCK_BALL_ALL", "UNLOCK_THEME_2", "UNLOCK_THEME_ALL", "RETRY_50",
    "RETRY_100",     "REVIVE_20",      "REVIVE_50",       "HIGHEST_SCORE",  "FB_SHARE",         "TWITTER_SHARE"};

inline constexpr std::string_view AchievementTypeName(AchievementType t) {
    const int i = static_cast<int>(t) - 1;
    return i >= 0 && i < kAchievementTypeCount ? kAchievementTypeNames[static_cast<size_t>(i)] : std::string_view{};
}

// False when the text names no kind.
inline constexpr bool ParseAchievementType(std::string_view name, AchievementType& out) {
    for (int i = 0; i < kAchievementTypeCount; ++i)
        if (kAchievementTypeNames[static_cast<size_t>(i)] == name) {
            out = static_cast<AchievementType>(i + 1);
            return true;
        }
    return false;
}

} // namespace pj
