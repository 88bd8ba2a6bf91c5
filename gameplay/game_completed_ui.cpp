// GameCompletedUI: payout, best score, count-ups, stars, next song and the panel's buttons.
#include "gameplay/game_completed_ui.h"

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "analytics/analytic_helper.h"
#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/platform/input.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/results_routes.h"
#include "gameplay/run_hud.h"
#include "gameplay/spawner.h"
#include "mobile/mobile_services.h"
#include "services/ads_manager.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {

// Pays out a finished run and animates its result. Enabling the panel registers the video rewards
// and the back key, then Show takes the score, stars and diamonds from GameController, saves
// records and picks a song to suggest. From there Update counts the numbers up while StarRoutine
// lands the stars and pays their bonuses. The controller's diamond count is shared state: bonuses
// and the video doubling write to it, and Update follows it. bonusPaidUpTo_ and x2Paid_ keep a
// payment from being made twice, and effect tells a new result from a return after sharing.
void Click() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}

void Sound(const char* name) {
    if (SoundManager::instance) SoundManager::instance->PlaySingleSound(name);
}

// The change goes to the HUD when there is one and otherwise straight to CoreData, not to both, so
// one call hands it over once. A negative change is a purchase.
void Pay(int change, Income_Type type) {
    if (RunHud::instance) RunHud::instance->UpdateDiamond(change, type);
    else if (CoreData::instance) CoreData::instance->IncreaseDiamonds(change);
}

void Check(const char* kind) {
    if (ResultsRoutes::checkChallenge) ResultsRoutes::checkChallenge(kind);
}

void SetActive(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Overload for component pointers: it switches the object that owns the component. As with the
// GameObject version, null is ignored, so callers can pass scene references that were not
// assigned.
template <class C>
void SetActive(C* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

// "+n" in every reading direction: a left-to-right mark keeps the sign before the number.
const char* const kPlus = "\u200E+";

// The count-ups show the nearest whole number, halves to even.
std::string Rounded(float v) { return std::to_string(static_cast<long>(std::nearbyint(v))); }

// The board id of a song: its id with every ".mp3" removed (as the shell's Util::SongToBoardId).
std::string BoardId(const std::string& songID) {
    std::string s = songID;
    // The search resumes at the position of the cut because the following text has slid into it:
    // "a.mp3.mp3" becomes "a.mp3" and then "a".
    for (size_t at = s.find(".mp3"); at != std::string::npos; at = s.find(".mp3", at)) s.erase(at, 4);
    return s;
}

void Bind(Button* b, std::function<void()> fn) {
    if (b) b->onClick.AddListener(std::move(fn));
}

} // namespace

void GameCompletedUI::Awake() {
    instance = this;
    // Listeners are added here and not in OnEnable because the panel is shown again for later
    // runs. Adding them on each showing would make one press act several times.
    Bind(menuButton, [this] { Back(); });
    Bind(replayButton, [this] { Replay(); });
    Bind(shareButton, [this] { Share(); });
    Bind(rankButton, [this] { Rank_Click(); });
    if (x2Diamond) Bind(x2Diamond->GetComponent<Button>(), [this] { X2Diamond_Click(); });
    Bind(unlockSongPlay, [this] { PlayNextSong(); });
    Bind(unlockVideo, [this] { UnlockNextSong(); });
    Bind(unlockPurchase, [this] { UnlockNextSong(); });
}

void GameCompletedUI::OnDestroy() {
    // Cleared only if it still points here, so destroying an old panel does not wipe the reference
    // to a newer one.
    if (instance == this) instance = nullptr;
}

void GameCompletedUI::OnEnable() {
    instance = this;
    // A watched video pays this screen while it shows; a song unlock goes to the free-video
    // popup or the song item that asked first.
    x2Route_ = AdsManager::AddRewardRoute(VIDEOREWARD::X2DIAMOND, AdsManager::RewardRank::Screen, [this](Transform*) {
        X2DiamondFinish();
        return true;
    });
    unlockRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::UNLOCKSONG, AdsManager::RewardRank::Fallback, [this](Transform*) {
        UnlockedVideo();
        return true;
    });
    backKey_ = Configuration::BackKeyHandlers().Add(BackKeyStep::ResultsScreen, [this] {
        Back();
        return true;
    });
    // A share leaves `effect` cleared so the panel's own showing again (coming back from the
    // share sheet) changes nothing; any other showing is a new finished run.
    if (effect) Show();
}

void GameCompletedUI::OnDisable() {
    // These undo the three registrations made in OnEnable. Left in place, they would pile up with
    // each showing and let a hidden panel answer rewards and the back key.
    AdsManager::RemoveRewardRoute(x2Route_);
    AdsManager::RemoveRewardRoute(unlockRoute_);
    Configuration::BackKeyHandlers().Remove(backKey_);
    // With effect cleared by Share, the stars stay visible and nothing is settled, since the same
    // result is expected to come back.
    if (!effect) return;
    SettleStars();
    for (int i = 1; i <= 3; ++i) SetActive(Star(i), false);
}

// Leaving before every star has landed still pays the stars earned.
void GameCompletedUI::SettleStars() {
    for (int i = bonusPaidUpTo_ + 1; i <= stars; ++i) PayStarBonus(i);
}

int GameCompletedUI::RunDiamonds() const { return GameController::controller ? GameController::controller->diamond : 0; }

void GameCompletedUI::Show() {
    GameController* gc = GameController::controller;
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::RESULT_GAME, false);
    if (RunHud::instance) RunHud::instance->ToggleScore(false);
    Sound("win");
    const SongItemModel song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
    score = gc ? gc->score : 0;
    // Read before SetBestStars below can overwrite it: PayStarBonus compares against the stars
    // held before this run, and with the new value no star would count as newly earned.
    oldStars = CoreData::GetBestStars(song.path);
    const int collected = RunDiamonds();
    // Paid before ChooseNextSong reads the balance, so diamonds collected in this run can already
    // make a locked song affordable.
    if (collected > 0) Pay(collected, Income_Type::COLLECT_DIAMOND);
    highestScore = CoreData::GetBestScore(song.path);
    scoreUpdate = 0;
    diamondUpdate = 0;
    stars = gc ? gc->GetStars() : 0;
    starsShown = 0;
    bonusPaidUpTo_ = 0;
    x2Paid_ = false;
    const bool best = score > highestScore;
    if (best) {
        // A registered route receives the new best score in place of the direct save. The stars
        // are saved here in both cases.
        if (ResultsRoutes::reportScore) ResultsRoutes::reportScore(score, song.path);
        else CoreData::SetBestScore(score, song.path);
        CoreData::SetBestStars(stars, song.path);
        highestScore = score;
        for (const char* kind : {"SCORE_100", "SCORE_250", "SCORE_500", "SCORE_1000", "STARS_1", "STARS_10", "STARS_ALL"})
            Check(kind);
    }
    SetActive(newBest, best);

    AnalyticHelper::Song(SONG_STATUS::song_result, song, 0, 0, SONG_PLAY_COST::None);
    BallController* ball = BallController::instance;
    const bool endless = ball && ball->ph && ball->ph->endlessMode > 0;
    if (endless) AnalyticHelper::Song(SONG_STATUS::song_end, song, 0, 0, SONG_PLAY_COST::None);
    else
        AnalyticHelper::Song(SONG_STATUS::song_fail, song, Spawner::Intance ? Spawner::Intance->savedMusicTime : 0, 0,
                             SONG_PLAY_COST::None);

    if (songName) songName->text = song.name;
    if (unlockSongDesc) unlockSongDesc->text = LocalizationManager::Text("NEW_SONG_CAN_UNLOCK");
    ChooseNextSong(song.path);
    FillNextSong();
    for (int i = 1; i <= 3; ++i) SetActive(Star(i), false);
    // A routine left from an earlier showing would land stars alongside the new one, so it is
    // stopped before the replacement starts.
    if (starRoutine_) StopRoutine(starRoutine_);
    starRoutine_ = StartRoutine(StarRoutine());
    // Doubling nothing would be a video for no reward: offered when the run pays diamonds,
    // counting the bonus of stars still to land.
    SetActive(x2Diamond, collected > 0 || stars > oldStars);
    // This has to follow FillNextSong, which switches the suggestion on. On squat screens it is
    // hidden again: 2048 by 1536 gives 1.33 and hides it, 1920 by 1080 in portrait gives 1.78 and
    // keeps it.
    if (Screen::width > 0 && static_cast<float>(Screen::height) / static_cast<float>(Screen::width) <= 1.5f)
        SetActive(unlockSong, false);
    SetActive(diamondText, collected > 0);
    if (diamondText) diamondText->text = std::string(kPlus) + "0";
    if (scoreText) scoreText->text = "0";

    int64_t rank = ResultsRoutes::myRank ? ResultsRoutes::myRank(BoardId(song.path)) : 0;
    if (rankText) rankText->text = rank >= 1 ? std::to_string(rank) : "--";

    // Must run before replayCount is reset on the next line, because it reads the run's revives
    // from there.
    ChallengeStatistics();
    if (gc) gc->replayCount = 0;
    if (gc && gc->perfectCountMax > Prefs::Current().GetInt("perfect_count", 0)) {
        Prefs::Current().SetInt("perfect_count", gc->perfectCountMax);
        Check("PERFECT_10");
    }
    if (bestScoreText) bestScoreText->text = std::to_string(highestScore);
}

// A finished run feeds one statistic at most. With revives, their number is added, so two revives
// raise "revive" by 2. Without revives, a run after at least one Replay raises "retry" by 1,
// whatever the value of retry. A first run without revives changes neither.
void GameCompletedUI::ChallengeStatistics() {
    GameController* gc = GameController::controller;
    const int revives = gc ? gc->replayCount : 0;
    Prefs& prefs = Prefs::Current();
    if (revives == 0 && retry > 0) {
        prefs.SetInt("retry", prefs.GetInt("retry", 0) + 1);
        Check("RETRY_50");
        Check("RETRY_100");
    } else if (revives > 0) {
        prefs.SetInt("revive", prefs.GetInt("revive", 0) + revives);
        Check("REVIVE_20");
        Check("REVIVE_50");
    }
}

// The first pass takes the earliest song in list order that a video or the current balance can
// unlock: with 120 diamonds, a locked song at 200 is passed over and a later one at 100 is chosen.
// If there is none, the second pass takes the song with the fewest best stars other than the
// current one, and the earlier song wins a tie. That pass does not look at the lock, so it can
// suggest a song the player cannot afford yet.
void GameCompletedUI::ChooseNextSong(const std::string& current) {
    hasNextSong = false;
    if (!RemoteFilesData::instance) return;
    const auto& songs = RemoteFilesData::instance->songList.Songs();
    const int balance = CoreData::instance ? CoreData::instance->GetDiamonds() : 0;
    for (const SongItemModel& s : songs) {
        const SONGTYPE t = CoreData::GetSongType(s.path, s.type);
        if (t == SONGTYPE::VIDEO || (t == SONGTYPE::LOCK && s.diamonds <= balance)) {
            nextSong = s;
            hasNextSong = true;
            return;
        }
    }
    int fewest = std::numeric_limits<int>::max();
    for (const SongItemModel& s : songs) {
        if (s.path == current) continue;
        const int st = CoreData::GetBestStars(s.path);
        if (st < fewest) {
            fewest = st;
            nextSong = s;
            hasNextSong = true;
        }
    }
}

// Exactly one of the purchase, video and play buttons is switched on, and the other two are
// switched off explicitly because they keep their state from the previous showing.
void GameCompletedUI::FillNextSong() {
    SetActive(unlockSong, hasNextSong);
    if (!hasNextSong) return;
    if (unlockSongName) unlockSongName->text = nextSong.name;
    const SONGTYPE t = CoreData::GetSongType(nextSong.path, nextSong.type);
    if (t == SONGTYPE::LOCK) {
        if (unlockSongPrice) unlockSongPrice->text = std::to_string(nextSong.diamonds);
        SetActive(unlockPurchase, true);
        SetActive(unlockSongPlay, false);
        SetActive(unlockVideo, false);
    } else if (t == SONGTYPE::VIDEO) {
        SetActive(unlockSongPlay, false);
        SetActive(unlockPurchase, false);
        SetActive(unlockVideo, true);
    } else {
        SetActive(unlockSongPlay, true);
        // The price row is the purchase button's face: without a price there is nothing to buy.
        SetActive(unlockPurchase, false);
        SetActive(unlockVideo, false);
        if (unlockSongDesc) unlockSongDesc->text = LocalizationManager::Text("SONG_NEED_IMPROVE");
    }
}

void GameCompletedUI::Update() {
    const float dt = Time::deltaTime;
    if (scoreUpdate < static_cast<float>(score)) {
        // Each frame adds the frame's share of the full score, so the count takes about one second
        // whatever its size: a score of 200 at 0.02 s a frame grows by 4 a frame. The last step
        // can overshoot, so the exact integer is written then. A score of 0 never enters this
        // branch and keeps the "0" set by Show.
        scoreUpdate += dt * static_cast<float>(score);
        if (scoreText) scoreText->text = scoreUpdate < static_cast<float>(score) ? Rounded(scoreUpdate) : std::to_string(score);
    }
    // Read anew each frame, so a target raised by the video doubling is followed: a finished count
    // of 10 goes on to 20, in about half a second.
    const int target = RunDiamonds();
    if (diamondUpdate < static_cast<float>(target)) {
        diamondUpdate += dt * static_cast<float>(target);
        if (diamondText)
            diamondText->text =
                kPlus + (diamondUpdate < static_cast<float>(target) ? Rounded(diamondUpdate) : std::to_string(target));
    }
}

Routine GameCompletedUI::StarRoutine() {
    co_await Wait::Seconds(0.5f);
    for (int i = 1; i <= 3 && i <= stars; ++i) {
        GameObject* star = Star(i);
        SetActive(star, true);
        // t falls from 1 to 0 at 3 per second, so a star takes about a third of a second to land.
        // The last frame seldom hits 0 exactly, which is why the final scale is set after the
        // loop.
        for (float t = 1; t > 0; t -= 3 * Time::deltaTime) {
            if (star) star->transform.localScale = Vector3(1, 1, 0) * (13 * Configuration::defaultCurve.Evaluate(t));
            co_await Wait::NextFrame();
        }
        if (star) star->transform.localScale = Vector3(1, 1, 0);
        starsShown = i;
        MakeCameraEffect();
        Sound("star");
        PayStarBonus(i);
    }
    starRoutine_ = {};
}

// Called both when a star lands and from SettleStars, so the highest star handled is recorded
// first and a repeat returns early. Stars already held are recorded but pay nothing: with 1 old
// star and 3 now, stars 2 and 3 pay.
void GameCompletedUI::PayStarBonus(int star) {
    if (star <= bonusPaidUpTo_) return;
    bonusPaidUpTo_ = star;
    if (oldStars < star) UpdateDiamondStarBonus();
}

void GameCompletedUI::UpdateDiamondStarBonus() {
    const int bonus = RemoteVariables::StarBonus();
    Pay(bonus, Income_Type::COLLECT_STARS);
    // Added to the run's count as well as paid out, so a later video doubling includes it.
    if (GameController::controller) GameController::controller->diamond += bonus;
    // The bonus is diamonds too: the count shows even when the run picked none up.
    SetActive(diamondText, true);
    if (diamondText) diamondText->text = kPlus + std::to_string(RunDiamonds());
    // Moves the count-up to its new target. Otherwise Update would go on from the old value and
    // overwrite the total just shown.
    diamondUpdate = static_cast<float>(RunDiamonds());
}

void GameCompletedUI::MakeCameraEffect() {
    if (shakeTarget) StartRoutine(Shake());
}

// A position shake of (2, 2, 0) for 0.1 s, back to where it was.
Routine GameCompletedUI::Shake() {
    auto* rt = shakeTarget ? shakeTarget->GetComponent<RectTransform>() : nullptr;
    if (!rt) co_return;
    const Vector2 home = rt->anchoredPosition;
    for (float left = 0.1f; left > 0; left -= Time::deltaTime) {
        // Each offset is taken from home and not from the current position, so the random steps
        // cannot add up to a drift.
        rt->anchoredPosition = home + Vector2(Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f));
        co_await Wait::NextFrame();
    }
    rt->anchoredPosition = home;
}

void GameCompletedUI::X2Diamond_Click() {
    Click();
    if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::X2DIAMOND, nullptr, true);
}

void GameCompletedUI::X2DiamondFinish() {
    // One doubling per run, however many times the network reports the reward.
    if (x2Paid_) return;
    x2Paid_ = true;
    SetActive(x2Diamond, false);
    // n holds the pick-ups plus the star bonuses landed so far. Paying n once more doubles what
    // was already paid, and storing 2 * n lets Update count on to the new total.
    const int n = RunDiamonds();
    Pay(n, Income_Type::VIDEO_X2);
    if (GameController::controller) GameController::controller->diamond = 2 * n;
    SetActive(diamondText, n > 0);
}

// Serves both the video and the purchase button, so the song's type decides the path. A video only
// starts here, and the unlock follows in UnlockedVideo once the reward arrives. A purchase
// completes at once, or with 80 diamonds against a price of 100 reports the 20 that are short and
// changes nothing.
void GameCompletedUI::UnlockNextSong() {
    if (!hasNextSong) return;
    const SONGTYPE t = CoreData::GetSongType(nextSong.path, nextSong.type);
    if (t == SONGTYPE::VIDEO) {
        Click();
        if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::UNLOCKSONG, nullptr, true);
        return;
    }
    const int balance = CoreData::instance ? CoreData::instance->GetDiamonds() : 0;
    if (balance < nextSong.diamonds) {
        if (ResultsRoutes::showNeedMore) ResultsRoutes::showNeedMore(nextSong.diamonds - balance);
        return;
    }
    Pay(-nextSong.diamonds, Income_Type::NONE);
    if (CoreData::instance) CoreData::instance->SetOpenSong(nextSong.path, true);
    SetActive(unlockSongPlay, true);
    SetActive(unlockPurchase, false);
    if (unlockSongDesc) unlockSongDesc->text = LocalizationManager::Text("SONG_UNLOCKED");
}

void GameCompletedUI::UnlockedVideo() {
    if (!hasNextSong) return;
    if (CoreData::instance) CoreData::instance->SetOpenSong(nextSong.path, true);
    SetActive(unlockVideo, false);
    SetActive(unlockSongPlay, true);
    if (unlockSongDesc) unlockSongDesc->text = LocalizationManager::Text("SONG_UNLOCKED");
}

void GameCompletedUI::PlayNextSong() {
    if (!hasNextSong) return;
    Click();
    if (ResultsRoutes::fadeTo)
        ResultsRoutes::fadeTo("Theme" + std::to_string(CoreData::GetSelectedTheme(nextSong.path)), nextSong.path);
}

void GameCompletedUI::Replay() {
    retry += 1;
    Click();
    // The OnDisable at the end of Replay settles again, but bonusPaidUpTo_ has reached stars by
    // then, so nothing is paid into the new run.
    SettleStars(); // before the new run's count starts at 0
    if (GameController::controller) GameController::controller->GamePrepare();
    const SongItemModel song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
    AnalyticHelper::Song(SONG_STATUS::song_start, song, 0, retry, SONG_PLAY_COST::Free);
    // A share cleared `effect`; the next run's results must run their whole routine again.
    effect = true;
    gameObject()->SetActive(false);
}

void GameCompletedUI::Rank_Click() {
    const SongItemModel song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
    // Local songs have no board to open, so the press is dropped before the click sound.
    if (RemoteFilesData::instance && RemoteFilesData::instance->IsLocalSong(song.path)) return;
    Click();
    if (ResultsRoutes::isLeaderBoardOpen && ResultsRoutes::isLeaderBoardOpen()) return;
    const std::string board = BoardId(song.path);
    const std::string title = board == "Total" ? LocalizationManager::Text("LEADERBOARD") : song.name;
    if (ResultsRoutes::showLeaderBoard) ResultsRoutes::showLeaderBoard(board, title);
}

void GameCompletedUI::Back() {
    Configuration* conf = Configuration::instance;
    if (conf && conf->isTutorial) {
        const SongItemModel song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
        AnalyticHelper::Tutorial("tutorial_finish", conf->playDuration, CoreData::GetBestScore(song.path),
                                 CoreData::GetBestStars(song.path), Prefs::Current().GetInt("revive", 0), retry);
        // Cleared after reporting, so leaving the results again does not log the tutorial's end a
        // second time.
        conf->isTutorial = false;
    }
    Click();
    if (AdsManager::instance) AdsManager::instance->HideBanner();
    if (ResultsRoutes::fadeTo) ResultsRoutes::fadeTo("Home", "");
}

void GameCompletedUI::Share() {
    // Waits for the count-up because clearing effect makes OnDisable skip SettleStars and the next
    // OnEnable skip Show.
    if (!CountUpDone()) return;
    effect = false;
    const SongItemModel song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
    std::string text = LocalizationManager::Text("SHARE_RESULT");
    // Replaces the first occurrence of each three-character placeholder, and a translation lacking
    // one is left as it is. The score goes in before the song name, so a "{0}" inside a name is
    // not mistaken for the score's place.
    for (auto [key, value] : {std::pair<const char*, std::string>{"{0}", std::to_string(score)}, {"{1}", song.name}})
        if (size_t at = text.find(key); at != std::string::npos) text.replace(at, 3, value);
    MobileServices::instance().ShareNative(text, ResultsRoutes::shareLink);
    AnalyticHelper::Share(song);
}

} // namespace pj
