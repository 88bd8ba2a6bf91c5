// GameController: the conductor of the play screen. Keeps the run state, score and diamonds,
// turns the pointer into sideways steering, and broadcasts the run events to its subscribers
// (track, overlays, death volume) in registration order, synchronously.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/quaternion.h"
#include "engine/vector.h"
#include "gameplay/game_subscriber.h"
#include "model/analytic_types.h"

namespace pj {

class ParticleSystem;

class GameController : public Component {
public:
    static inline GameController* controller = nullptr;

    GameStatus game = GameStatus::DIE;
    int score = 0; // tiles landed on this run
    int diamond = 0; // diamonds picked up this run
    int perfectCountMax = 0; // longest perfect streak (landings); a preparation keeps it
    int replayCount = 0; // revives granted this run
    Vector3 ballPosition; // the ball's world position when the screen started
    Quaternion ballRotation; // and its local rotation, restored at every preparation and revive
    ParticleSystem* streakPs = nullptr;
    GameObject* shadowBall = nullptr;
    std::vector<GameSubscriber*> gameSubcribers;
    float destination = 0; // steering target, world x
    Vector2 pos; // pointer position at the last press, screen pixels
    float centerX = 0; // the ball's world x at the last press
    double playTime = 0; // realtimeSinceStartup when the run started

    static void CallGameStart(GameSubscriber& s) { s.gameStart(); }
    static void CallGameContinue(GameSubscriber& s) { s.gameContinue(); }
    static void CallGameOver(GameSubscriber& s) { s.gameOver(); }
    static void CallOnGame(GameSubscriber& s) { s.onGame(); }
    static void CallOffGame(GameSubscriber& s) { s.offGame(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Refused (and logged) while a broadcast is running.
    void addSubcriber(GameSubscriber* s);
    void callEvent(EventCall call);
    void GamePrepare();
    void GameStart();
    void GameContinue(SONG_PLAY_COST cost);
    void GameStop();
    int GetStars() const;
    void OnGame();
    void OffGame();
    void GameInput();

private:
    bool broadcasting_ = false;
};

} // namespace pj
