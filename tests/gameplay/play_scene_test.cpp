// The play scene's rules, driven through the scene built by the boot (no bot unless noted):
// hop refusal and height, time scale, landing streaks, stars, the revive offer (and its two
// choices: diamonds charge the price and bring the start panel back, keeping the speed the song
// had reached; a video stops the countdown and waits for the ad), the progress bar,
// "PlayCount", and the failure paths of a song that does not load.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "shell/util.h"
#include "data/configuration.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "gameplay/death_trigger.h"
#include "gameplay/pause_ui.h"
#include "engine/ui/graphic.h"
#include "engine/audio/audio_source.h"
#include "gameplay/line_break.h"
#include "engine/scene_manager.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

// Drives a booted play scene on the headless backend by writing score, state and timing fields
// straight onto the scene's singletons, then calling one method or stepping frames and reading the
// outcome back from the same objects. SceneUp is the condition the boot waits on: the static
// pointers it tests must be set before a test touches them. Scene and Offer build on the Game
// fixture, Offer going on to a finished run, while the two tests that need a spoiled song file put
// the folder, options and boot together by hand. Input takes effect in the frames stepped after
// it, so taps are followed by steps before the state is read.
bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

// Boots the short song with autoplay off, so the ball is steered and the run started by the test
// alone. Passing false leaves the note file or the mp3 out of the data folder.
struct Scene : Game {
    explicit Scene(bool withNotes = true, bool withAudio = true) : Game("short", 1.0 / 60, withNotes, withAudio, "OPEN", false) {}
    // Up and prepared (the controller prepares the run on the scene's first frame).
    bool Up() {
        bool up = hb->StepUntil(SceneUp, 10);
        // These frames run even after a timed-out wait; the wait's own result is what is returned,
        // so a test's ASSERT_TRUE stops it before it follows a null pointer.
        hb->StepFrames(2);
        return up;
    }
    void Tap() { hb->Tap(360, 500); }
    // The accessors read the statics on each call instead of keeping a pointer, so they still hold
    // after a scene reload has replaced the objects.
    GameController* gc() { return GameController::controller; }
    Spawner* sp() { return Spawner::Intance; }
    BallPhysicalController* ph() { return BallController::instance->ph; }
};

// The four fractions sit 0.02 to either side of the limits 0.8 and 1.2, so a shifted limit or a
// swapped comparison changes at least one result.
TEST(PlayScene, HopIsRefusedOutsideTwentyPercentOfItsGap) {
    Scene s;
    ASSERT_TRUE(s.Up());
    s.Tap();
    s.hb->Step();
    ASSERT_EQ(s.gc()->game, GameStatus::LIVE);
    Spawner* sp = s.sp();
    BallPhysicalController* ph = s.ph();
    // Aim the schedule so the next hop's remaining time is a chosen fraction of its gap.
    struct Case {
        float fraction;
        bool ok;
    } cases[] = {{0.78f, false}, {0.82f, true}, {1.18f, true}, {1.22f, false}};
    for (const Case& c : cases) {
        // Read afresh for each case, because an accepted hop moves the index on while a refused
        // one leaves it where it was. The gap needs a note after the current one.
        int note = sp->currentJumpNote;
        float gap = sp->noteDatas[note + 1].timeAppear - sp->noteDatas[note].timeAppear;
        ph->timeScale = 1;
        ph->speedUpTime = 0;
        // With the hop's start at the present moment, time scale 1 and no music offset, trustTime
        // alone shifts the remaining time. For a gap of 0.5 s and a fraction of 0.82 it is -0.09,
        // which leaves 0.41 s, just over the limit of 0.4.
        ph->beginTime = Time::time;
        ph->trustTime = (c.fraction - 1) * gap; // remaining = trust + gap - 0
        int refused = ph->refusedJumps;
        LogCapture cap;
        bool ok = ph->Jump();
        EXPECT_EQ(ok, c.ok) << c.fraction;
        if (!c.ok) {
            EXPECT_EQ(ph->refusedJumps, refused + 1);
            EXPECT_EQ(sp->currentJumpNote, note) << "a refused hop puts the note index back";
            EXPECT_TRUE(cap.Contains(c.fraction < 1 ? "Pondjump Physical2.Jump (num2 < jumpTimeNow * 0.8f) num2:"
                                                    : "Pondjump Physical2.Jump (num2 > jumpTimeNow * 1.2f) num2:"));
        } else {
            float remaining = c.fraction * gap;
            // Height grows with the square root of gap times tempo until the cap of 1.3 jump
            // heights. A 0.5 s gap at 120 bpm gives 1.4 * sqrt(0.6), about 1.08 jump heights; the
            // cap takes over once gap times bmp passes about 86.
            float h = std::fmin(RemoteVariables::JumpHeight() * 1.4f * std::sqrt(gap * sp->bmp / 100.0f),
                                RemoteVariables::JumpHeight() * 1.3f);
            // Gravity and launch speed are solved together so that the ball climbs h and is back
            // down after exactly the remaining time: g = 8h/t² and v = g * t/2. With h = 2 and t =
            // 0.5 that is g = 64 and v = 16, and the peak v²/2g is 2 again. Changing one without
            // the other would make the ball miss its beat.
            EXPECT_NEAR(Physics::gravity.y, -8 * h / (remaining * remaining), 1e-2f);
            EXPECT_NEAR(ph->rb->velocity.y, remaining * 0.5f * 8 * h / (remaining * remaining), 1e-2f);
        }
    }
}

TEST(PlayScene, TimeScaleRampsOverASongLength) {
    Scene s;
    ASSERT_TRUE(s.Up());
    BallPhysicalController* ph = s.ph();
    float len = SuperpoweredSDK::instance->musicLength;
    ph->timeScaleRoot = 1;
    SuperpoweredSDK::instance->SetPosition(10, false);
    // The ramp adds 0.2 over one song length, in proportion to the music played since speedUpTime.
    // At position 10 the share is (10 - (10 - len/2)) / len = 0.5, hence 1 + 0.1.
    ph->speedUpTime = 10 - len / 2; // half a song length of music since the ramp started
    EXPECT_NEAR(ph->GetTimeScale(), 1.1f, 1e-4f);
    // Position 10 lies behind a start at 20, and the negative difference must count as a finished
    // ramp; taken as a share it would pull the scale below its root.
    ph->speedUpTime = 20; // music before the ramp start: the full step
    EXPECT_NEAR(ph->GetTimeScale(), 1.2f, 1e-4f);
    ph->UpdateTimeScale(1.1f);
    // One call has to change both the ball's forward speed and the music's pitch by the same
    // factor, or the tiles would drift away from the beat.
    EXPECT_NEAR(ph->forwardSpeed, RemoteVariables::BallSpeed() * 1.1f, 1e-4f);
    EXPECT_FLOAT_EQ(SuperpoweredSDK::instance->_musicSource->pitch(), 1.1f);
}

TEST(PlayScene, StarsFollowTheShareOfBeats) {
    Scene s;
    ASSERT_TRUE(s.Up());
    Spawner* sp = s.sp();
    // 180 s at 0.5 s a beat makes 360 beats, so the stars fall at 30% (108), 60% (216) and the
    // full count (360). The cases stand on each threshold and one beat below it.
    sp->fullTime = 180;
    sp->jumpTime = 0.5f;
    struct Case {
        int score, stars;
    } cases[] = {{107, 0}, {108, 1}, {215, 1}, {216, 2}, {359, 2}, {360, 3}};
    for (const Case& c : cases) {
        s.gc()->score = c.score;
        EXPECT_EQ(s.gc()->GetStars(), c.stars) << c.score;
    }
}

TEST(PlayScene, ProgressBarStars) {
    Scene s;
    ASSERT_TRUE(s.Up());
    Spawner* sp = s.sp();
    sp->fullTime = 120;
    sp->jumpTime = 0.5f; // 240 beats
    UIController* ui = UIController::ui;
    ui->ResetSetRoadPercent();
    struct Case {
        int score;
        bool s1, s2, s3;
    } cases[] = {{79, false, false, false}, {80, true, false, false}, {160, true, true, false}, {239, true, true, true}};
    // The bar has thresholds of its own: a third of the 240 beats (80), two thirds (160), and the
    // last star already at 239, one beat short of all. The fill is measured against 290, the beats
    // plus 50, so 160 points fill about 0.55 of the bar.
    for (const Case& c : cases) {
        s.gc()->score = c.score;
        ui->SetRoadPercent();
        EXPECT_EQ(ui->roadPercentStars[0]->IsActiveSelf(), c.s1) << c.score;
        EXPECT_EQ(ui->roadPercentStars[1]->IsActiveSelf(), c.s2) << c.score;
        EXPECT_EQ(ui->roadPercentStars[2]->IsActiveSelf(), c.s3) << c.score;
        EXPECT_NEAR(ui->roadPercentFill->fillAmount, c.score / 290.0f, 1e-4f);
    }
}

TEST(PlayScene, ReviveIsOfferedOnlyAboveTenPoints) {
    for (int score : {10, 11}) {
        // A new scene for each score, since GameStop ends the run. Its choice of panel is made
        // within the call, so both panels can be checked without stepping a frame.
        Scene s;
        ASSERT_TRUE(s.Up());
        s.Tap();
        s.hb->Step();
        s.gc()->score = score;
        s.gc()->GameStop();
        EXPECT_EQ(UIController::ui->continueui->gameObject()->IsActiveSelf(), score == 11) << score;
        EXPECT_EQ(UIController::ui->gameover->IsActiveSelf(), score == 10) << score;
    }
}

TEST(PlayScene, BackKeyDeclinesTheReviveOffer) {
    Scene s;
    ASSERT_TRUE(s.Up());
    s.Tap();
    s.hb->StepFrames(2);
    s.gc()->score = 11;
    s.gc()->GameStop();
    ASSERT_TRUE(UIController::ui->continueui->gameObject()->IsActiveSelf());
    UIController::ui->gameui->SetActive(false);
    // The key is handled in the frames that follow, and it ends where an expired countdown does:
    // the offer closed and the run-over panel shown.
    s.hb->input().PressBack();
    s.hb->StepFrames(2);
    EXPECT_FALSE(UIController::ui->continueui->gameObject()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameover->IsActiveSelf());
}

TEST(PlayScene, ReviveOfferTextPriceAndCountdown) {
    Scene s;
    ASSERT_TRUE(s.Up());
    CoreData::SetBestScore(50, s.sp()->song.path);
    const std::string saved = LocalizationManager::Text("NEED_MORE_SCORE");
    // A known template makes the expected text exact: best 50 less score 42 leaves 8, put in place
    // of {0} inside the markup. The 42 in the size tag is a text size that merely equals the
    // score. The previous text is put back at the end.
    LocalizationManager::instance->localizedText["NEED_MORE_SCORE"] = "Only {0} more!";
    CoreData::instance->SetDiamonds(19);
    ContinueUI* cu = UIController::ui->continueui;
    cu->priceContinue = 20;
    s.gc()->score = 42;
    s.gc()->game = GameStatus::DIE;
    // Text, buttons and countdown are worked out when the panel is switched on, so the best score,
    // balance, price, score and state have to be set before this.
    cu->gameObject()->SetActive(true);
    EXPECT_EQ(cu->continueText->text, "Only <size=42><color='#00E031'> 8 </color></size> more!");
    EXPECT_FALSE(cu->continueButtonDiamond->gameObject()->IsActiveSelf()) << "19 diamonds cannot pay 20";
    EXPECT_TRUE(cu->continueButton->gameObject()->IsActiveSelf());
    EXPECT_EQ(cu->countDownText->text, "3");
    // The three-second countdown is bracketed: still open at 2.9 s, closed by 3.2 s.
    s.hb->StepFor(2.9);
    EXPECT_TRUE(cu->gameObject()->IsActiveSelf());
    s.hb->StepFor(0.3);
    EXPECT_FALSE(cu->gameObject()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameover->IsActiveSelf());
    LocalizationManager::instance->localizedText["NEED_MORE_SCORE"] = saved;
}

TEST(PlayScene, PlayCountGrowsPerFreshRunAndATapNeedsTheStartPanel) {
    Scene s;
    ASSERT_TRUE(s.Up());
    UIController::ui->gameui->SetActive(false);
    s.Tap();
    s.hb->StepFrames(2);
    EXPECT_EQ(s.gc()->game, GameStatus::DIE) << "no start panel, no run";
    UIController::ui->gameui->SetActive(true);
    s.Tap();
    s.hb->StepFrames(2);
    ASSERT_EQ(s.gc()->game, GameStatus::LIVE);
    EXPECT_EQ(Prefs::Current().GetInt("PlayCount", 0), 1);
    s.gc()->score = 20;
    s.gc()->GameStop();
    // Called directly, without going through the offer's button, and followed by a tap because a
    // continue brings back the start panel first. PlayCount must still be 1 when the run is live
    // again.
    s.gc()->GameContinue(SONG_PLAY_COST::Diamonds);
    s.hb->StepFrames(2);
    s.Tap();
    s.hb->StepFrames(2);
    ASSERT_EQ(s.gc()->game, GameStatus::LIVE);
    EXPECT_EQ(Prefs::Current().GetInt("PlayCount", 0), 1) << "a revive is not a fresh run";
}

TEST(PlayScene, StreakGoesPerfectThenBad) {
    // Three perfect landings then one off-centre: 1, 2, 3, -1; five bad in a row reset to 0.
    Game g("short");
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    std::vector<int> streaks;
    // Landings count from 0, so 0 to 2 are centred and 3 to 8 are half a unit off. The six bad
    // ones read -1, -2, -3, -4, 0, -1: the fifth shows as the reset and the sixth starts a new
    // count.
    g.bot->aimOffset = [](int landing) { return landing >= 3 && landing < 9 ? 0.5f : 0.0f; };
    g.bot->stopAfterLandings = 12;
    BallController::instance->onLanded = [&](const Block&, bool, float, float, double) {
        streaks.push_back(BallController::instance->perfectCount);
    };
    g.hb->StepUntil(
        [] { return UIController::ui->gameover->IsActiveSelf() || UIController::ui->continueui->gameObject()->IsActiveSelf(); },
        60);
    ASSERT_GE(streaks.size(), 9u);
    std::vector<int> expect = {1, 2, 3, -1, -2, -3, -4, 0, -1};
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(streaks[i], expect[i]) << i;
    // Landings from 9 on are centred again, but the bot stops after 12, too soon for a second
    // streak to pass the first one's 3.
    EXPECT_EQ(GameController::controller->perfectCountMax, 3);
}

TEST(PlayScene, SongWithoutNotesPlaysByTempo) {
    Game g("short", 1.0 / 60, false);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    Spawner* sp = Spawner::Intance;
    // An empty note list is what makes the spawner fall back to the song's tempo, so the rest of
    // the test depends on it.
    ASSERT_TRUE(sp->noteDatas.empty());
    g.bot->stopAfterLandings = 62; // past the endless mark of a 30 s song at 2 hops a second
    g.bot->revivesWithDiamonds = 0;
    bool endless = false, caption = false;
    ASSERT_TRUE(g.hb->StepUntil(
        [&] {
            // Both flags are latched on each check, because tiles are recycled and a caption seen
            // once may be gone when the run ends.
            endless = endless || sp->endlessMode;
            for (const Block& b : sp->blockList)
                if (b.text && b.text->gameObject()->IsActiveSelf()) caption = true;
            return UIController::ui->gameover->IsActiveSelf();
        },
        80));
    EXPECT_GE(GameController::controller->score, 62);
    EXPECT_EQ(BallController::instance->ph->refusedJumps, 0);
    EXPECT_TRUE(endless);
    EXPECT_TRUE(caption) << "the endless caption appears in tempo mode too";
    // Tiles stand one span apart.
    EXPECT_NEAR(sp->blockList[1].obj->transform.Position().z - sp->blockList[0].obj->transform.Position().z,
                RemoteVariables::Block_Span(), 1e-3f);
}

TEST(PlayScene, DamagedNoteFileIsLoggedAndPlaysByTempo) {
    SongFolder folder("short");
    {
        // Opened for update in place, so the length and the other bytes stay as they were and a
        // single byte near the end differs. The Game fixture copies and boots in one constructor,
        // which leaves no moment for this; hence the boot by hand.
        FILE* f = std::fopen((folder.dir + "/short.bin").c_str(), "r+b");
        std::fseek(f, -3, SEEK_END);
        std::fputc(0x5a, f); // breaks the padding of the last block
        std::fclose(f);
    }
    ResetProcessState();
    // Capturing has to begin before the boot, since the notes are read while the play scene is
    // being built.
    LogCapture cap;
    HeadlessOptions ho;
    ho.dataPath = folder.dir;
    HeadlessBackend hb(ho);
    GameOptions go;
    go.dataFolder = folder.dir;
    go.configPath = "file://" + folder.dir + "/songconfig.json";
    go.dataPath = "file://" + folder.dir;
    go.songId = "short.mp3";
    go.skipTutorial = true;
    BootGame(hb.engine(), go);
    ASSERT_TRUE(hb.StepUntil(SceneUp, 10));
    EXPECT_TRUE(Spawner::Intance->noteDatas.empty());
    EXPECT_TRUE(cap.Contains("Pondjump Spawner.LoadNotes ex:"));
    // Damaged notes do not count as a failed load: the music is there and the song stays playable.
    EXPECT_FALSE(Spawner::Intance->loadFailed);
}

TEST(PlayScene, MusicThatDoesNotLoadEndsInAMessage) {
    // No mp3 is copied, and a file of plain text takes its name. The song is therefore present on
    // disk, and what fails is the player's loading of it.
    SongFolder folder("short", true, false);
    {
        FILE* f = std::fopen((folder.dir + "/short.mp3").c_str(), "wb");
        std::fputs("RIFF....WAVEfmt not an mp3 at all", f);
        std::fclose(f);
    }
    ResetProcessState();
    HeadlessOptions ho;
    ho.dataPath = folder.dir;
    HeadlessBackend hb(ho);
    GameOptions go;
    go.dataFolder = folder.dir;
    go.configPath = "file://" + folder.dir + "/songconfig.json";
    go.dataPath = "file://" + folder.dir;
    go.songId = "short.mp3";
    go.skipTutorial = true;
    BootGame(hb.engine(), go);
    Util::messagesShown = 0;
    // Must outlast the fader's 5 s wait, as the message and the removal of the file come after it.
    hb.StepFor(8); // the fader gives the player 5 s to load it
    EXPECT_FALSE(SuperpoweredSDK::instance->IsReady());
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("DOWNLOAD_FAILED"));
    EXPECT_EQ(Util::lastMessageFunc, 1) << "the message leads home";
    EXPECT_FALSE(std::filesystem::exists(folder.dir + "/short.mp3")) << "the unloadable file is removed";
}

TEST(PlayScene, PlaySceneWithoutLoadedMusicShowsCantLoadAndNeverStarts) {
    Scene s;
    ASSERT_TRUE(s.Up());
    // Open the play scene again while the player holds no song.
    SuperpoweredSDK::instance->isReady = false;
    // The reload happens in the frames stepped next and builds new singletons, so SceneUp is
    // checked again before they are used.
    SceneManager::LoadScene(SceneManager::GetActiveSceneName());
    s.hb->StepFrames(3);
    ASSERT_TRUE(SceneUp());
    EXPECT_TRUE(Spawner::Intance->loadFailed);
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("CANT_LOAD_SONG"));
    s.Tap();
    s.hb->StepFrames(3);
    EXPECT_EQ(GameController::controller->game, GameStatus::DIE);
}

TEST(PlayScene, TutorialLiftInMidAirPausesAndATouchResumes) {
    Scene s;
    ASSERT_TRUE(s.Up());
    Configuration::instance->isTutorial = true;
    Configuration::instance->SetMusicOff();
    // Read before the pause, because the pause panel fades this same alpha up from zero.
    const float dim = UIController::ui->pauseui->overlay->color.a; // the scene's dimming
    ASSERT_LT(dim, 1.0f);
    s.hb->PressAt(360, 500);
    s.hb->StepFrames(2);
    ASSERT_EQ(s.gc()->game, GameStatus::LIVE);
    s.hb->StepFor(0.15); // the ball is up in the air
    // Lifting the finger while the ball is airborne is what triggers the tutorial's pause; the
    // press has to be held until then, so this is no simple tap.
    s.hb->Release();
    s.hb->StepFrames(1);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(UIController::ui->pauseui->gameObject()->IsActiveSelf());
    float z = BallController::instance->cTransform->Position().z;
    // A little longer than the half-second fade, which runs on real time, so the dimming has
    // arrived while the ball's z must be exactly unchanged.
    s.hb->StepFor(0.55);
    EXPECT_EQ(BallController::instance->cTransform->Position().z, z) << "nothing moves while paused";
    EXPECT_NEAR(UIController::ui->pauseui->overlay->color.a, dim, 1e-3f) << "the track shows through the pause";
    s.hb->PressAt(360, 500);
    s.hb->StepFrames(1);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(UIController::ui->pauseui->gameObject()->IsActiveSelf());
    s.hb->StepFor(0.6);
    EXPECT_EQ(SuperpoweredSDK::instance->GetVolume(), 0.0f) << "music switched off stays silent";
    // The panel's button resumes after a 2-1-0 countdown on real time.
    Time::timeScale = 0;
    PauseUI* pu = UIController::ui->pauseui;
    pu->gameObject()->SetActive(true);
    pu->CountDown();
    // The countdown must advance with game time at zero. It opens at 2, shows 1 after a second,
    // and by about 2.1 s plus two frames has restored the time scale and hidden the panel.
    EXPECT_EQ(pu->countDownText->text, "2");
    s.hb->StepFor(1.05);
    EXPECT_EQ(pu->countDownText->text, "1");
    s.hb->StepFor(1.05);
    s.hb->StepFrames(2);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(pu->gameObject()->IsActiveSelf());
    Configuration::instance->SetMusicOn();
    Configuration::instance->isTutorial = false;
}

TEST(PlayScene, ObstacleHitBouncesAndEndsTheRunTwoSecondsLater) {
    Scene s;
    ASSERT_TRUE(s.Up());
    s.Tap();
    s.hb->StepFrames(2);
    ASSERT_EQ(s.gc()->game, GameStatus::LIVE);
    DeathTrigger* death = Engine::FindObjectOfType<DeathTrigger>();
    ASSERT_TRUE(death);
    Rigidbody* rb = BallController::instance->ph->rb;
    rb->velocity = Vector3(0, 3, 0);
    // The handler is called directly with just the ball's object filled in, so no real contact
    // with an obstacle has to be arranged. It flips the vertical speed from 3 to -3 and moves the
    // state to P_DIE, which lasts until the delayed stop.
    Collision hit;
    hit.gameObject = BallController::instance->gameObject();
    death->OnCollisionEnter(hit);
    EXPECT_EQ(rb->velocity.y, -3.0f);
    EXPECT_EQ(s.gc()->game, GameStatus::P_DIE);
    death->OnCollisionEnter(hit); // a second hit schedules no second stop
    s.hb->StepFor(1.9);
    EXPECT_FALSE(UIController::ui->gameover->IsActiveSelf());
    int shown = 0;
    // Steps from 1.9 s to 2.4 s after the hit and counts the moments the panel turns from hidden
    // to shown. The run has barely begun, so its score is too low for a revive offer and the stop
    // goes straight to this panel.
    for (int i = 0; i < 30; ++i) {
        bool before = UIController::ui->gameover->IsActiveSelf();
        s.hb->Step();
        shown += !before && UIController::ui->gameover->IsActiveSelf();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.gc()->game, GameStatus::DIE);
}

// The revive offer is up after an 11-point run with 100 diamonds in hand.
struct Offer : Game {
    ContinueUI* cu = nullptr;
    Offer() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        // Checks here are EXPECT, as GoogleTest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
        hb->Tap(360, 500);
        hb->StepFrames(2);
        EXPECT_EQ(GameController::controller->game, GameStatus::LIVE);
        // The balance and the score of 11 go in before GameStop, because the offer decides on its
        // diamond button as it opens.
        CoreData::instance->SetDiamonds(100);
        GameController::controller->score = 11;
        GameController::controller->GameStop();
        cu = UIController::ui->continueui;
        EXPECT_TRUE(cu->gameObject()->IsActiveSelf());
    }
    static std::string ContinueType() {
        std::string type = "<none>";
        for (const auto& e : MobileServices::instance().EngineEvents())
            if (e.name == "Continue")
                for (const auto& [k, v] : e.params)
                    if (k == "Type") type = v;
        return type;
    }
};

TEST(ReviveOffer, DiamondsChargeThePriceAndKeepTheSpeedReached) {
    Offer o;
    BallPhysicalController* ph = BallController::instance->ph;
    ph->timeScaleRoot = 1.1f; // as after an endless lap
    // The root and the current scale are both raised, so a continue that fell back to normal speed
    // would show as less than 1.1 below.
    ph->UpdateTimeScale(1.1f);
    ASSERT_TRUE(o.cu->continueButtonDiamond->gameObject()->IsActiveSelf());
    const int price = o.cu->priceContinue;
    // The price depends on which A/B case is in force, so the test accepts the three possible ones
    // and works with the price it finds.
    EXPECT_TRUE(price == 20 || price == 30 || price == 50);
    EXPECT_EQ(o.cu->priceText->text, std::to_string(price));
    o.cu->continueButtonDiamond->Click();
    o.hb->StepFor(0.5); // the top bar shows "-price" first, then credits
    EXPECT_EQ(CoreData::instance->GetDiamonds(), 100 - price);
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), 100 - price);
    EXPECT_EQ(Offer::ContinueType(), "Diamond");
    EXPECT_FALSE(o.cu->gameObject()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf()) << "the player taps to resume";
    // Longer than the three-second countdown; had it kept running, the run-over panel would be up
    // by now.
    o.hb->StepFor(3.5);
    EXPECT_FALSE(UIController::ui->gameover->IsActiveSelf()) << "the countdown was stopped";
    o.hb->Tap(360, 500);
    o.hb->StepFrames(2);
    EXPECT_EQ(GameController::controller->game, GameStatus::LIVE);
    // At least, not exactly, 1.1: the ramp may add to the root as the music plays on.
    EXPECT_GE(ph->timeScale, 1.1f) << "a continue keeps the time scale";
    EXPECT_EQ(BallController::instance->perfectCount, 0);
}

TEST(ReviveOffer, VideoChoiceStopsTheCountdownAndWaitsForTheAd) {
    Offer o;
    o.cu->continueButton->Click();
    EXPECT_EQ(Offer::ContinueType(), "Video");
    // Taken after the click, so the four seconds that follow, more than a whole countdown, must
    // leave the number untouched.
    std::string shown = o.cu->countDownText->text;
    o.hb->StepFor(4);
    EXPECT_EQ(o.cu->countDownText->text, shown) << "the countdown stopped";
    EXPECT_EQ(CoreData::instance->GetDiamonds(), 100) << "a video costs nothing";
    // Declining afterwards (the ad was skipped) still leads to the run-over panel.
    o.cu->Cancel();
    EXPECT_FALSE(o.cu->gameObject()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameover->IsActiveSelf());
}

} // namespace
} // namespace pj::test
