// CoreData: the player progress store (diamonds, current song, best scores and stars, song,
// ball and theme unlocks, the theme of each song, file versions). Class-level operations read
// and write Prefs at once; the instance caches only the balance and the theme order.
// Deliberately no lower bound on the balance: payers check it first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/achievement_kind.h"
#include "model/song_item_model.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/gradient.h"

namespace pj {

class Material;
class GameObject;

enum class SONGTYPE { VIDEO = 0, OPEN = 1, LOCK = 2, PUSH = 3, HIDE = 4 };
const char* SongTypeName(SONGTYPE t);
// False when the text is none of the five names.
bool ParseSongType(const std::string& text, SONGTYPE& out);

// The challenge list sits above the stores and registers these when it is set up; until then
// checks do nothing and the new challenge reads its stored status.
struct ChallengeProgress {
    // Check some kinds after an event; may open their dialogs.
    std::function<void(const std::vector<AchievementType>&)> checkTypes;
    std::function<void()> updateAll; // refresh every challenge, no dialog
    std::function<bool()> newChallenge; // the new challenge is reached or received
};

class CoreData : public Component {
public:
    static inline CoreData* instance = nullptr;
    // Raised after every change of the balance; starts with one empty handler.
    static Event<>& OnChangeDiamond();

    std::vector<Gradient> ballGradient;
    std::vector<std::string> ballCharacterPrefabs; // prefab path per ball number ("" = none)
    std::vector<std::shared_ptr<Material>> _ballMaterials;
    std::vector<int> themeArray;
    int _diamond = 15; // the balance, diamonds (mirrors the stored "diamonds")

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static int GetBestScore(const std::string& id);
    static void SetBestScore(int score, const std::string& songid);
    static int GetBestStars(const std::string& id);
    static void SetBestStars(int stars, const std::string& id);
    static int GetSongVersion(const std::string& id);
    static void SetSongVersion(const std::string& id, int version);
    static void SetCurrentSong(const std::string& id);
    // An unreadable stored or catalogue state reads as LOCK, so nothing opens by accident.
    static SONGTYPE GetSongType(const std::string& id, const std::string& def);
    static int SongUnlockCount();
    static bool IsOpenBall(int id);
    static void SetOpenBall(int id, bool achievement);
    static int GetSelectedBall();
    static void SetSelectedBall(int id);
    static bool IsOpenTheme(int id);
    static void SetOpenTheme(int id, bool achievement);
    // The theme one song plays in (a player's pick for the song on the home screen).
    static void SetSongTheme(const std::string& songID, int theme);
    // songID empty = none.
    static int GetSelectedTheme(const std::string& songID);
    // True when the new challenge is reached or received.
    static bool CheckNewChallenge();
    static ChallengeProgress& Challenges();
    // Check the given kinds after an event (the results screen: SCORE_* then STARS_*; a login:
    // LOGIN_1ST); a no-op until the challenge list registers.
    static void CheckAchievements(const std::vector<AchievementType>& kinds);

    int Diamond() const { return _diamond; }
    void SetDiamond(int v);
    int GetDiamonds() const { return _diamond; }
    void SetDiamonds(int amount);
    void IncreaseDiamonds(int change);
    // The stored current song, else the first catalogue song typed "OPEN", else the first local
    // song, else the first catalogue song; an empty record when there are no songs at all.
    SongItemModel GetCurrentSong() const;
    void SetOpenSong(const std::string& id, bool achievement);
    void SetSelectedThemeBySong(const std::string& songID, bool isLocal);
    void SetSelectedTheme(int id);
    const std::vector<int>& GetThemeArray();
    GameObject* CreateZibbetCurrent() const;
    std::shared_ptr<Material> GetBallMaterial() const;
    // Refreshes every challenge of the list (at catalogue load, after a cloud restore).
    void UpdateAchievement();

private:
    uint32_t songListHandler_ = 0;
};

} // namespace pj
