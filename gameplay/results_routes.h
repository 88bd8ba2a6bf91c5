// ResultsRoutes: what the results screen asks of the layers above the run (the fader, the
// dialogs, the cloud record, the challenges). The boot sets the shell's routes; the social and
// challenge screens replace theirs when they wake. An unset route means "not there": the
// screen keeps the best score itself, shows no rank and checks no challenge.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pj {

struct ResultsRoutes {
    // Change scene, opening a song ("" = none): the scene fader's FadeTo.
    static inline std::function<void(const std::string& scene, const std::string& song)> fadeTo;
    // The leaderboard by board id, with the title it shows.
    static inline std::function<void(const std::string& boardId, const std::string& title)> showLeaderBoard;
    static inline std::function<bool()> isLeaderBoardOpen;
    // The shop with "NEED_MORE_DIAMONDS" for `missing` diamonds.
    static inline std::function<void(int missing)> showNeedMore;
    // A new best: stores it and reports it to the cloud record and the platform leaderboard.
    static inline std::function<void(int score, const std::string& songID)> reportScore;
    // The player's rank on a board (0 = none); unset while the player has no cloud record.
    static inline std::function<int64_t(const std::string& boardId)> myRank;
    // Checks one challenge by its kind's name ("SCORE_100", ...).
    static inline std::function<void(const std::string& kind)> checkChallenge;
    // The link a shared result carries (the store page).
    static inline std::string shareLink;

    static void ResetForTests() {
        fadeTo = nullptr;
        showLeaderBoard = nullptr;
        isLeaderBoardOpen = nullptr;
        showNeedMore = nullptr;
        reportScore = nullptr;
        myRank = nullptr;
        checkChallenge = nullptr;
        shareLink.clear();
    }
};

} // namespace pj
