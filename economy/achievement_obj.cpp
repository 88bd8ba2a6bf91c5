// AchievementObj: evaluation of one challenge, the event checks and the list's hooks.
#include "economy/achievement_obj.h"

#include <algorithm>

#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "economy/achievement_item.h"
#include "economy/achievement_pop_up.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "mobile/mobile_services.h"
#include "shell/home_manager.h"
#include "shell/util.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {

// What a challenge's progress is read from, which decides the branch Evaluate takes.
enum class Family { Login, Score, Counting, Setting, Share };

// Kinds not named here fall through to Counting, so a new kind that is not a count over balls,
// themes or songs needs its own case.
Family FamilyOf(AchievementType t) {
    using A = AchievementType;
    switch (t) {
        case A::LOGIN_1ST: return Family::Login;
        case A::SCORE_100:
        case A::SCORE_250:
        case A::SCORE_500:
        case A::SCORE_1000: return Family::Score;
        case A::PERFECT_10:
        case A::RETRY_50:
        case A::RETRY_100:
        case A::REVIVE_20:
        case A::REVIVE_50:
        case A::HIGHEST_SCORE: return Family::Setting;
        case A::FB_SHARE:
        case A::TWITTER_SHARE: return Family::Share;
        default: return Family::Counting;
    }
}

// Meant for the Setting family alone: the default answers for HIGHEST_SCORE. Kinds that share a
// key, such as RETRY_50 and RETRY_100, read one stored number and differ only in their target.
const char* SettingOf(AchievementType t) {
    using A = AchievementType;
    switch (t) {
        case A::PERFECT_10: return "perfect_count";
        case A::RETRY_50:
        case A::RETRY_100: return "retry";
        case A::REVIVE_20:
        case A::REVIVE_50: return "revive";
        default: return "istop1";
    }
}

// Null until RemoteFilesData exists; CandidateCount then reports 0 songs and the walks find
// nothing.
const std::vector<SongItemModel>* Catalogue() {
    return RemoteFilesData::instance ? &RemoteFilesData::instance->songList.Songs() : nullptr;
}

int BallCount() { return CoreData::instance ? static_cast<int>(CoreData::instance->ballGradient.size()) : 0; }

constexpr int kThemeCandidates = 5; // themes 0 to 4 count

// Candidates of a counting kind: how many there are, and whether candidate i qualifies.
int CandidateCount(AchievementType t) {
    using A = AchievementType;
    switch (t) {
        case A::UNLOCK_BALL_5:
        case A::UNLOCK_BALL_10:
        case A::UNLOCK_BALL_ALL: return BallCount();
        case A::UNLOCK_THEME_2:
        case A::UNLOCK_THEME_ALL: return kThemeCandidates;
        default: {
            const auto* songs = Catalogue();
            return songs ? static_cast<int>(songs->size()) : 0;
        }
    }
}

// Needs i from 0 up to CandidateCount(t) - 1. The song cases dereference Catalogue() unchecked:
// with no catalogue the count is 0, so Evaluate's loop never calls this.
bool Qualifies(AchievementType t, int i) {
    using A = AchievementType;
    switch (t) {
        case A::UNLOCK_BALL_5:
        case A::UNLOCK_BALL_10:
        case A::UNLOCK_BALL_ALL: return CoreData::IsOpenBall(i);
        case A::UNLOCK_THEME_2:
        case A::UNLOCK_THEME_ALL: return CoreData::IsOpenTheme(i);
        case A::STARS_1:
        case A::STARS_10:
        // Three stars make a song count, the same test as in CountCatalogue; change both together
        // or a refresh and a single check will disagree.
        case A::STARS_ALL: return CoreData::GetBestStars((*Catalogue())[static_cast<size_t>(i)].path) >= 3;
        default: {
            const SongItemModel& s = (*Catalogue())[static_cast<size_t>(i)];
            return CoreData::GetSongType(s.path, s.type) == SONGTYPE::OPEN;
        }
    }
}

} // namespace

// A deque, because rows, popups and pending share answers keep pointers to the records: adding at
// either end leaves those valid, while erasing from the middle would not.
std::deque<AchievementObj>& AchievementObj::List() {
    static std::deque<AchievementObj> list;
    return list;
}

void AchievementObj::Install() {
    ChallengeProgress& hooks = CoreData::Challenges();
    hooks.checkTypes = [](const std::vector<AchievementType>& kinds) { CheckTypes(kinds); };
    hooks.updateAll = [] { UpdateAll(); };
    hooks.newChallenge = [] { return NewChallengeReached(); };
    // The share quests go to the mobile services' social network and microblog share.
    AchievementItem::shareLink = [](const std::string& url, std::function<void(bool)> done) {
        // A share counts only with no error and no cancel, since the true passed on here is what
        // pays the reward.
        MobileServices::instance().Social().ShareLink(url, [done = std::move(done)](const SocialService::ShareResult& r) {
            if (done) done(r.error.empty() && !r.cancelled);
        });
    };
    AchievementItem::shareMicroblog = [](const std::string& text, const std::string& link) {
        MobileServices::instance().ShareTwitter(text, link);
    };
    AchievementItem::ForgetShareTimes();
    // The home screen's badge: a daily share quest is waiting.
    HomeManager::socialShareAvailable = [] {
        return AchievementItem::IsFacebookShareAvailable() || AchievementItem::IsTwitterAvailable();
    };
}

// The first record of that type, or null when the list has none; CheckTypes skips a null.
AchievementObj* AchievementObj::GetByType(AchievementType type) {
    for (AchievementObj& a : List())
        if (a.type == type) return &a;
    return nullptr;
}

AchievementObj::CatalogueCounts AchievementObj::CountCatalogue() {
    CatalogueCounts c;
    if (const auto* songs = Catalogue())
        for (const SongItemModel& s : *songs) {
            ++c.songs;
            c.maxBest = std::max(c.maxBest, CoreData::GetBestScore(s.path));
            if (CoreData::GetBestStars(s.path) >= 3) ++c.stars;
            if (CoreData::GetSongType(s.path, s.type) == SONGTYPE::OPEN) ++c.open;
        }
    return c;
}

void AchievementObj::UpdateAll() {
    // One walk of the catalogue for the ten song kinds (a refresh runs at every showing of the tab).
    const CatalogueCounts counts = CountCatalogue();
    // Forced, so LOCK and UNLOCK are worked out again from current data; RECEIVED stays.
    for (AchievementObj& a : List()) a.Evaluate(true, &counts);
}

// The first new challenge in list order decides; later ones are not looked at.
bool AchievementObj::NewChallengeReached() {
    for (const AchievementObj& a : List())
        if (a.isNewChallenge()) {
            // The stored status: the same as the record's once evaluated, and right before that.
            const AchievementStatus s = StoredStatus(a.type);
            return s == AchievementStatus::UNLOCK || s == AchievementStatus::RECEIVED;
        }
    return false;
}

// Goes through the kinds from last to first, so the popup for the first kind given is requested
// last.
void AchievementObj::CheckTypes(const std::vector<AchievementType>& types) {
    for (auto it = types.rbegin(); it != types.rend(); ++it) {
        AchievementObj* a = GetByType(*it);
        // Only a locked record is checked, so a challenge announces itself on the step out of LOCK
        // and later events pass it by. A record still at NONE is skipped too.
        if (!a || a->status != AchievementStatus::LOCK) continue;
        a->UpdateStatus(true);
        if (a->status == AchievementStatus::UNLOCK) {
            GameObject* o = Util::ShowPopUp("AchievementPopUp");
            // A new challenge never rests at UNLOCK, because Evaluate turns that into RECEIVED at
            // once; hence its own popup here.
            if (auto* p = o ? o->GetComponent<AchievementPopUp>() : nullptr) p->SetObj(a);
        } else if (a->isNewChallenge() && a->status == AchievementStatus::RECEIVED) {
            Util::ShowPopUp("Challenge");
        }
    }
}

std::string AchievementObj::StatusKey() const { return std::string(PRE_STATUS) + std::string(AchievementTypeName(type)); }

// Builds the same key as StatusKey, and the two must stay alike. The status is saved as the enum's
// integer, so reordering the enumerators would change the meaning of saved progress. A stored 4 or
// -1 yields NONE, which Evaluate recomputes even without force.
AchievementStatus AchievementObj::StoredStatus(AchievementType type) {
    const std::string key = std::string(PRE_STATUS) + std::string(AchievementTypeName(type));
    const int v = Prefs::Current().GetInt(key, 0);
    if (v < 0 || v > 3) {
        Log::Warn("Pondjump AchievementObj.UpdateStatus: stored status " + std::to_string(v) + " of " + key +
                  " is none of the four; evaluated afresh");
        return AchievementStatus::NONE;
    }
    return static_cast<AchievementStatus>(v);
}

// Depends on the target as well as the type: if the tuned number is 5, only a song-unlock record
// whose value is 5 is the new challenge.
bool AchievementObj::isNewChallenge() const {
    return (type == AchievementType::UNLOCK_SONG_5 || type == AchievementType::UNLOCK_SONG_10) &&
           value == RemoteVariables::Unlock_NewChallenge();
}

void AchievementObj::SetStatus(AchievementStatus s) {
    status = s;
    Prefs::Current().SetInt(StatusKey(), static_cast<int>(s));
}

// Starts from the stored status, not the member. With counts the song kinds use the totals already
// gathered; with null they walk the catalogue themselves, and both ways must give the same result.
void AchievementObj::Evaluate(bool force, const CatalogueCounts* counts) {
    const AchievementStatus stored = StoredStatus(type);
    AchievementStatus s = stored;
    // RECEIVED is final, so a taken reward cannot be earned again. Otherwise the work is done when
    // nothing is stored yet or when forced; if skipped, current keeps its old value.
    if (!(stored == AchievementStatus::RECEIVED || (stored != AchievementStatus::NONE && !force))) {
        // Recomputing begins at LOCK, so a forced pass can take an unclaimed UNLOCK back if the
        // progress no longer meets the target.
        s = AchievementStatus::LOCK;
        bool reached = false;
        switch (FamilyOf(type)) {
            case Family::Login:
                // A login recorded in the store goes straight to RECEIVED, with no UNLOCK step to
                // claim.
                if (Prefs::Current().GetInt("bonus_fb_login", 0) == 1) {
                    s = AchievementStatus::RECEIVED;
                    current = 1;
                }
                break;
            case Family::Score:
                current = 0;
                // The test for songs > 0 matches the walk, which can reach nothing in an empty
                // catalogue even with a target of 0.
                if (counts) {
                    // The walk stops at the first song at the target, else has seen every best.
                    reached = counts->songs > 0 && counts->maxBest >= value;
                    current = counts->maxBest;
                } else if (const auto* songs = Catalogue())
                    for (const SongItemModel& song : *songs) {
                        const int best = CoreData::GetBestScore(song.path);
                        // Stopping early leaves current short, which the reached block below
                        // mends: with target 250 and bests 120 then 300, current is 120 here and
                        // ends at 250.
                        if (best >= value) {
                            reached = true;
                            break;
                        }
                        current = std::max(current, best);
                    }
                break;
            case Family::Counting: {
                const int n = CandidateCount(type);
                // A target of 0 means all candidates. It is filled in once and then kept in the
                // record; while there are no candidates it stays 0 and is tried again next time.
                if (value == 0) value = n;
                current = 0;
                // -1 means no ready total, as for balls and themes or when counts is null, and
                // sends the work to the loop.
                const int counted =
                    !counts ? -1
                    : type == AchievementType::STARS_1 || type == AchievementType::STARS_10 || type == AchievementType::STARS_ALL
                        ? counts->stars
                    : type == AchievementType::UNLOCK_SONG_5 || type == AchievementType::UNLOCK_SONG_10 ||
                            type == AchievementType::UNLOCK_SONG_ALL
                        ? counts->open
                        : -1;
                if (counted >= 0) {
                    // As the walk: it stops when the count meets the target (never a target of 0).
                    reached = value > 0 && counted >= value;
                    current = counted;
                } else {
                    // current rises only for a qualifying candidate. With target 2 and themes 0, 3
                    // and 4 open, it becomes 1 at i = 0 and 2 at i = 3, and theme 4 is never
                    // asked.
                    for (int i = 0; i < n && !reached; ++i)
                        if (Qualifies(type, i) && ++current == value) reached = true;
                }
                break;
            }
            case Family::Setting: {
                const int n = Prefs::Current().GetInt(SettingOf(type), 0);
                // Capped at the target: with a target of 50, a stored 49 stays locked at 49, while
                // 73 unlocks and shows 50.
                if (n < value) current = n;
                else {
                    s = AchievementStatus::UNLOCK;
                    current = value;
                }
                break;
            }
            // Stays at LOCK: whether a share quest is waiting comes from AchievementItem's stored
            // reward time, not from this status.
            case Family::Share: break;
        }
        if (reached) {
            s = AchievementStatus::UNLOCK;
            current = value;
        }
    }
    // Outside the block above, so a stored UNLOCK that was not recomputed is converted as well.
    if (s == AchievementStatus::UNLOCK && isNewChallenge()) s = AchievementStatus::RECEIVED;
    // Runs even when nothing was recomputed, which brings the record's status in line with the
    // store.
    SetStatus(s);
}

} // namespace pj
