// AchievementObj: one challenge (kind, icon, reward, status, target, progress) and the list of
// them, evaluated from the progress store. Install() hands CoreData the checks it asks for
// (unlocks, the results screen, a login, the new challenge of the track).
// Deliberately no screen state: dialogs are opened by name, rows read the records.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "model/achievement_kind.h"

namespace pj {

struct AchievementObj {
    static constexpr const char* PRE_STATUS = "achie_";

    AchievementType type = AchievementType::LOGIN_1ST;
    std::string icon; // the row's picture (an icon name)
    int diamonds = 0; // the reward
    AchievementStatus status = AchievementStatus::NONE;
    int value = 0; // the target; 0 = "all" for the counting kinds, replaced at evaluation
    int current = 0; // progress shown on the row

    // The game's challenges, in list order. Deque: rows and dialogs keep pointers to records.
    static std::deque<AchievementObj>& List();
    // Registers the list's checks with CoreData (idempotent).
    static void Install();

    // The first challenge of that kind, or nullptr.
    static AchievementObj* GetByType(AchievementType type);
    // Check some kinds after an event, last to first, opening their dialogs.
    static void CheckTypes(const std::vector<AchievementType>& types);
    // Every challenge, forced, no dialog.
    static void UpdateAll();
    // The first new challenge of the list is reached or received.
    static bool NewChallengeReached();

    // The stored status; a value outside the four statuses reads as NONE (evaluated afresh).
    static AchievementStatus StoredStatus(AchievementType type);
    std::string StatusKey() const;

    // What the song kinds count, walked once for a whole refresh.
    struct CatalogueCounts {
        int songs = 0;
        int maxBest = 0; // the highest best score
        int stars = 0; // songs with 3 stars
        int open = 0; // songs whose state is OPEN
    };
    static CatalogueCounts CountCatalogue();

    void UpdateStatus(bool force) { Evaluate(force, nullptr); }
    // As UpdateStatus, with the song kinds answered from `counts` when given.
    void Evaluate(bool force, const CatalogueCounts* counts);
    bool isNewChallenge() const;
    void SetStatus(AchievementStatus s);
    void SetType(AchievementType t) { type = t; }
};

} // namespace pj
