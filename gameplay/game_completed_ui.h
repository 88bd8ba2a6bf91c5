// GameCompletedUI: the results screen of the play scene (UIController::gameover). When a run
// ends it pays the run's diamonds and a bonus for each newly earned star through the top bar,
// keeps a new best score and its stars, counts score and diamonds up, pops the stars in and
// suggests the next song; its buttons replay, open the next song, the leaderboard or home,
// share, and double the diamonds with a video. Deliberately no layout: scenes/ builds it, and
// what it needs of the screens above comes through ResultsRoutes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/component.h"
#include "model/song_item_model.h"

namespace pj {

class Button;
class Text;

class GameCompletedUI : public Component {
public:
    // The play scene's results screen while it exists (the reward routes find it).
    static inline GameCompletedUI* instance = nullptr;

    Text* scoreText = nullptr;
    Text* bestScoreText = nullptr;
    Text* diamondText = nullptr;
    Text* rankText = nullptr;
    Text* songName = nullptr;
    Button* menuButton = nullptr;
    Button* replayButton = nullptr;
    Button* shareButton = nullptr;
    Button* rankButton = nullptr;
    GameObject* x2Diamond = nullptr; // carries the double-diamonds Button
    GameObject* newBest = nullptr; // the "new best" badge, shown with a new best score
    // The next-song panel.
    GameObject* unlockSong = nullptr;
    Button* unlockSongPlay = nullptr;
    Button* unlockVideo = nullptr;
    Button* unlockPurchase = nullptr; // pays the price; the price row is its child
    Text* unlockSongName = nullptr;
    Text* unlockSongAuthor = nullptr;
    Text* unlockSongDesc = nullptr;
    Text* unlockSongPrice = nullptr;
    GameObject* star1 = nullptr;
    GameObject* star2 = nullptr;
    GameObject* star3 = nullptr;
    GameObject* shakeTarget = nullptr; // what the star's landing shakes (the panel's card)

    SongItemModel nextSong;
    bool hasNextSong = false;
    int score = 0; // the run's score
    int highestScore = 0; // the song's best score
    float scoreUpdate = 0; // running values of the count-ups
    float diamondUpdate = 0;
    bool effect = true; // while false, showing and hiding the panel do nothing (a share is up)
    int retry = 0; // replays from this panel in this scene
    int stars = 0; // the run's stars
    int oldStars = 0; // the song's best stars before this run
    int starsShown = 0; // stars the star routine has landed so far

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Buttons.
    void Replay();
    void PlayNextSong();
    void UnlockNextSong();
    void X2Diamond_Click();
    void Rank_Click();
    void Back();
    void Share();
    // Rewards of a watched video (X2DIAMOND, UNLOCKSONG).
    void X2DiamondFinish();
    void UnlockedVideo();

    // The run's diamond count as the panel counts towards it.
    int RunDiamonds() const;
    bool CountUpDone() const { return scoreUpdate >= static_cast<float>(score); }

private:
    void Show();
    void ChooseNextSong(const std::string& current);
    void FillNextSong();
    void ChallengeStatistics();
    void UpdateDiamondStarBonus();
    void PayStarBonus(int star);
    void SettleStars();
    void MakeCameraEffect();
    Routine StarRoutine();
    Routine Shake();
    GameObject* Star(int i) const { return i == 1 ? star1 : i == 2 ? star2 : star3; }

    bool x2Paid_ = false;
    int bonusPaidUpTo_ = 0; // the highest star whose bonus was settled (paid or not due)
    uint32_t x2Route_ = 0;
    uint32_t unlockRoute_ = 0;
    uint32_t backKey_ = 0;
    RoutineHandle starRoutine_{};
};

} // namespace pj
