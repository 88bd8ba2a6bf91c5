// GameController: run state machine, steering and run-event broadcast.
#include "gameplay/game_controller.h"

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/prefs.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/pause_ui.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "analytics/analytic_helper.h"
#include "data/localization_manager.h"
#include "data/player_message.h"
#include "gameplay/run_hud.h"

namespace pj {

// Moves a run between waiting and live, and turns pointer movement into ball movement. Each frame
// takes one of two paths: a live run is broadcast and steered, while any other state waits for a
// press that starts the run if the start panel is showing. GamePrepare puts the scene at rest,
// GameStart sets it live, and GameStop ends it with either a revive offer or the results.
// GameContinue only re-arms the scene, so the next press goes through GameStart again.
void GameController::Awake() {
    gameSubcribers.clear();
    controller = this;
    // The settings store asks the live run for its stars (it sits below the run).
    Configuration::runStars = []() -> std::optional<int> {
        // The pointer is read at call time and nothing is captured, so the hook can outlive this
        // controller: after OnDestroy it answers "no run" instead of touching a dead object.
        if (!controller) return std::nullopt;
        return controller->GetStars();
    };
    Input::multiTouchEnabled = false;
}

void GameController::OnDestroy() {
    // A newer controller may already have claimed the pointer in its Awake; destroying the old one
    // must not clear it.
    if (controller == this) controller = nullptr;
}

void GameController::Start() {
    controller = this;
    // The rest pose has to be read before GamePrepare, which writes ballRotation back to the ball.
    if (BallController* ball = BallController::instance) {
        ballRotation = ball->cTransform->localRotation;
        ballPosition = ball->cTransform->Position();
    }
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    Spawner* sp = Spawner::Intance;
    if (music && music->IsReady() && sp && !sp->loadFailed) GamePrepare();
    else PlayerMessage::Show(LocalizationManager::Text("CANT_LOAD_SONG"), 1);
    if (sp) AnalyticHelper::Song(SONG_STATUS::song_start, sp->song, 0, 0, SONG_PLAY_COST::None);
    if (Configuration::instance && Configuration::instance->isTutorial) {
        AnalyticHelper::Tutorial("tutorial", 0, 0, 0, 0, 0);
        AnalyticHelper::Tutorial("tutorial_start", 0, 0, 0, 0, 0);
    }
}

void GameController::Update() {
    if (game == GameStatus::LIVE) OnGame();
    else OffGame();
}

void GameController::addSubcriber(GameSubscriber* s) {
    // callEvent walks the vector with a range loop, and a push_back during that walk could
    // reallocate it and invalidate the iteration.
    if (broadcasting_) {
        Log::Error("Pondjump GameController.addSubcriber ex: cannot subscribe during a broadcast");
        return;
    }
    gameSubcribers.push_back(s);
}

void GameController::callEvent(EventCall call) {
    broadcasting_ = true;
    for (GameSubscriber* s : gameSubcribers) call(*s);
    broadcasting_ = false;
}

void GameController::OnGame() {
    // Frozen time sends no onGame, yet GameInput still runs, because the press that resumes a
    // tutorial pause is read there.
    if (Mathf::Approximately(Time::timeScale, 1.0f)) callEvent(&CallOnGame);
    GameInput();
}

void GameController::OffGame() {
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (!music || !music->IsReady()) return;
    // The press that starts the run is consumed here, so from the next frame GameInput measures
    // that same drag from this pos and from world x 0.
    pos = Input::PointerPosition();
    centerX = 0;
    callEvent(&CallOffGame);
    UIController* ui = UIController::ui;
    if (Input::GetPointerDown() && ui && ui->gameui && ui->gameui->IsActiveInHierarchy()) GameStart();
}

void GameController::GameInput() {
    BallController* ball = BallController::instance;
    Spawner* sp = Spawner::Intance;
    if (!ball || !sp) return;
    UIController* ui = UIController::ui;
    if (Input::GetPointerDown()) {
        pos = Input::PointerPosition();
        // A new press re-anchors the drag at the ball's current x, so putting the finger down
        // elsewhere on the screen doesn't pull the ball sideways.
        centerX = ball->cTransform->Position().x;
        if (ui && ui->pauseui && ui->pauseui->gameObject()->IsActiveInHierarchy()) ui->pauseui->Resume();
    } else if (Configuration::instance && Configuration::instance->isTutorial) {
        // In the tutorial, lifting the finger freezes the run, but only while the ball is higher
        // than sp->block; the next press resumes through the branch above.
        if (Input::GetPointerUp() && Mathf::Approximately(Time::timeScale, 1.0f) && sp->block &&
            ball->cTransform->Position().y > sp->block->transform.Position().y) {
            if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SmoothStop(0.5f);
            Time::timeScale = 0;
            if (ui && ui->pauseui) ui->pauseui->gameObject()->SetActive(true);
        }
    }
    // Time scale is read again because the branches above may have changed it: a pause begun this
    // frame stops steering at once, and a resume lets it go on.
    if (!Mathf::Approximately(Time::timeScale, 1.0f)) return;
    if (Input::GetPointer()) {
        float width = static_cast<float>(Screen::width > 0 ? Screen::width : 1);
        // Dividing by the width makes steering independent of resolution: with a finger speed of
        // 30, dragging 250 px on a 1000 px wide screen moves the target 7.5 units.
        destination = centerX + (Input::PointerPosition().x - pos.x) * RemoteVariables::FingerSpeed() / width;
    }
    BallPhysicalController* ph = ball->ph;
    float ts = ph ? ph->timeScale : 1.0f;
    float sens = RemoteVariables::FingerSensitivity();
    if (sens == 0) sens = 1; // a zero sensitivity would fling the ball to infinity
    Vector3 p = ball->cTransform->Position();
    // Each frame covers a share of the remaining gap, so the ball slows as it nears the target.
    // With ts 1, sens 3 and bmp 100, a gap of 3 units gives a step of 1.
    float dx = ts * (destination - p.x) / sens * (sp->bmp / 100.0f);
    ball->cTransform->Translate(Vector3(dx, 0, 0), Space::World);
    float roll = (ph ? ph->forwardSpeed : 0) * sp->GetCurrentJumpTime(false) / (sp->jumpTime > 0 ? sp->jumpTime : 1);
    ball->cTransform->Rotate(Vector3(roll, 0, 0), Space::World);
    ball->cTransform->Rotate(Vector3(0, 2 * dx, 0), Space::World);
}

// The resting look shared by preparation and revive. Gravity goes off so the ball hangs in place
// until GameStart turns it on again.
static void BallLook(BallController* ball, const Quaternion& rot) {
    ball->cTransform->localRotation = rot;
    ball->SetGlow(Color::black());
    if (ball->ph && ball->ph->rb) ball->ph->rb->useGravity = false;
}

void GameController::GamePrepare() {
    score = 0;
    diamond = 0;
    BallController* ball = BallController::instance;
    if (ball) {
        BallLook(ball, ballRotation);
        ball->gameObject()->SetActive(true);
        if (ball->ph) ball->ph->endlessMode = 0;
    }
    UIController* ui = UIController::ui;
    if (ui && ui->gameui) ui->gameui->SetActive(true);
    if (RunHud::instance) RunHud::instance->GamePrepare();
    if (Spawner::Intance) Spawner::Intance->gamePrepare();
    if (streakPs) {
        streakPs->Clear();
        streakPs->Stop();
        // Other streak effects stay stopped until GameStart; the one on the object named "Snow"
        // already runs while the player waits.
        if (streakPs->gameObject()->name == "Snow") streakPs->Play();
    }
    if (shadowBall && ball) {
        shadowBall->SetActive(true);
        Vector3 p = shadowBall->transform.Position();
        p.z = ball->cTransform->Position().z;
        shadowBall->transform.SetPosition(p);
    }
    if (ui) ui->ResetSetRoadPercent();
}

void GameController::GameStart() {
    playTime = Time::realtimeSinceStartup;
    if (shadowBall) shadowBall->SetActive(false);
    // Set before the broadcast, so a subscriber that reads the state in gameStart already sees
    // LIVE.
    game = GameStatus::LIVE;
    Log::Info("Pondjump GameController.GameStart: play is live");
    callEvent(&CallGameStart);
    BallController* ball = BallController::instance;
    if (ball && ball->ph) {
        ball->ph->SetEnabled(true);
        if (ball->ph->rb) ball->ph->rb->useGravity = true;
        ball->ph->Jump();
    }
    if (Spawner* sp = Spawner::Intance; sp && !sp->blockList.empty()) {
        // The opening jump leaves the first tile without a landing on it, so its hit is reported
        // by hand.
        sp->Hit(sp->blockList[0], 0);
        if (ball) ball->lastLandedIndex = sp->blockList[0].index; // the tile the ball stands on
    }
    if (streakPs) streakPs->Play();
    // A revive also comes back through GameStart, but with replayCount above 0, so it doesn't
    // count as another play.
    if (replayCount == 0) Prefs::Current().SetInt("PlayCount", Prefs::Current().GetInt("PlayCount", 0) + 1);
}

// Re-arms the run without setting it live: OffGame picks up the next press. Score and diamonds are
// kept, unlike in GamePrepare.
void GameController::GameContinue(SONG_PLAY_COST cost) {
    // Raised before the report, so the first revive is logged as number 1.
    replayCount += 1;
    if (Spawner* sp = Spawner::Intance)
        AnalyticHelper::Song(SONG_STATUS::song_revival, sp->song, sp->savedMusicTime, replayCount, cost);
    BallController* ball = BallController::instance;
    if (ball) BallLook(ball, ballRotation);
    UIController* ui = UIController::ui;
    if (ui && ui->gameui) ui->gameui->SetActive(true);
    if (game == GameStatus::DIE) callEvent(&CallGameContinue);
    if (shadowBall && ball) {
        shadowBall->SetActive(true);
        Vector3 p = shadowBall->transform.Position();
        p.z = ball->cTransform->Position().z;
        shadowBall->transform.SetPosition(p);
    }
}

void GameController::GameStop() {
    game = GameStatus::DIE;
    UIController* ui = UIController::ui;
    bool debug = Configuration::instance && Configuration::instance->isDebug;
    // With a limit of 1, a first death at score 11 gets the revive offer; a death at score 10, or
    // one after a revive, goes to the results.
    if (replayCount < RemoteVariables::MaxContinue() && score > 10 && !debug) {
        if (ui && ui->continueui) ui->continueui->gameObject()->SetActive(true);
    } else {
        if (ui && ui->gameover) ui->gameover->SetActive(true);
        if (Configuration::isAdAvailable()) {
            Configuration::SetTutorialAdOn();
            if (AdsManager::instance) AdsManager::instance->RequestInterstitialVideo();
        }
    }
    callEvent(&CallGameOver);
    if (Configuration::instance)
        Configuration::instance->playDuration += static_cast<float>(Time::realtimeSinceStartup - playTime);
    // Moving the mark keeps time already added to playDuration from being added again by another
    // stop.
    playTime = Time::realtimeSinceStartup;
}

int GameController::GetStars() const {
    Spawner* sp = Spawner::Intance;
    if (!sp || !(sp->jumpTime > 0) || !(sp->fullTime > 0)) return 0;
    float r = static_cast<float>(score) / (sp->fullTime / sp->jumpTime);
    if (r >= 1.0f) return 3;
    if (r >= 0.6f) return 2;
    if (r >= 0.3f) return 1;
    return 0;
}

} // namespace pj
