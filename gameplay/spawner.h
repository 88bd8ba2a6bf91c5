// Spawner: the track builder. On creation it loads the song's notes, thins and extends them,
// derives the timing (hop length, start delay, playable length) and makes the fixed pool of
// tiles and decoy copies; during a run it places each tile ahead of the ball and recycles the
// passed ones, repeats the notes in endless mode, starts the music and feeds the ball its hop
// gaps. It also owns what a landing does to the track (spawner_hit.cpp). Never creates objects
// once a run is under way.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/note_data.h"
#include "model/song_item_model.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/vector.h"
#include "gameplay/block.h"
#include "gameplay/game_subscriber.h"

namespace pj {

class ParticleSystem;
class Image;
class SpriteRenderer;
class Follow;

using com::Brindle::Data::NoteData;

class Spawner : public Component, public GameSubscriber {
public:
    static inline Spawner* Intance = nullptr;
    static inline float groundPathLength = 40; // length of one ground segment along the track, world units

    // Scene-set.
    GameObject* block = nullptr; // the tile template, itself tile 0
    GameObject* trees = nullptr; // scenery template (optional)
    GameObject* diamond = nullptr;
    Follow* followCamera = nullptr;
    ParticleSystem* brustEffect = nullptr;
    ParticleSystem* burnedEffect = nullptr;
    std::vector<Image*> bgsIm;
    std::vector<Color> colors;
    std::vector<Color> colorSub;
    Image* coloryImage = nullptr;
    std::vector<GameObject*> groundParts;

    // Song and timing.
    SongItemModel song;
    std::vector<NoteData> noteDatas;
    float bmp = 0; // the song's tempo, beats per minute
    float jumpTime = 0; // seconds of music per beat (60 / bmp)
    float delayTime = 0; // music time (seconds) the first hop starts at, the lead-in before the first note
    float firstJumpTime = 0; // seconds of music between the first two notes (tempo mode: 0)
    float fullTime = 0; // playable length of the song, seconds of music

    // Pools.
    std::vector<Block> blockList;
    std::vector<Block> cloneList;
    int blockTotal = 0; // tiles in the pool
    int cloneTotal = 0; // copies in the pool (0 without the new challenge)

    // Placement state.
    int spawnCount = -1; // track index of the last placed tile; -1 before the first
    float prevPosX = 0; // last sideways position drawn, world x
    int currentJumpNote = 0; // index into noteDatas of the note the next hop aims at
    GAME_PLAY gamePlay = GAME_PLAY::NORMAL;
    bool endlessMode = false;
    bool showedEndlessModeText = false;
    std::string endlessCaption = "ENDLESS MODE"; // the captions in the player's language
    std::string highscoreCaption = "NEW HIGHSCORE";
    int bestScore = 0; // the song's best score: the tile (track index) that shows "NEW HIGHSCORE"
    bool isNewChallenge = false;
    int themeId = 0; // the play scene's theme, 0-7

    // Geometry.
    Vector3 blockPosition; // the tile template's start position, local
    Vector3 blockScale{1, 1, 1}; // a tile's "Square" at normal size, local scale
    Vector3 scaleTextSize{16, 0.6f, 4}; // a caption tile's "Square", local scale
    Vector3 textPosition{0, 2, 0.5f}; // caption position on themes 6 and 7, local
    GameObject* cloneTrees = nullptr;
    std::vector<SpriteRenderer*> colorySprites;

    // Colours.
    int currentBg = 0; // index of the background colour scheme shown
    bool onTransition = false;
    RoutineHandle bgCoroutine;
    float burnPosition = 0; // world z of the last tile landed on
    Color fireColor = Color::black();

    float savedMusicTime = 0; // music position (seconds) at the last hop, where a revive resumes
    int endlessMark = 0; // tempo mode: whole seconds of music where endless play begins

    // Where endless laps are laid out. The plain rule puts each lap's first tile one beat of
    // distance beyond where the wrap hop (one first-gap long) comes down, so the ball would miss
    // it; laps therefore start one first-gap after the last note. False keeps the plain rule.
    bool alignEndlessLaps = true;
    // True: when the song restarts for an endless lap, it starts one first-gap earlier, so the
    // lap's tiles meet their notes as in the first lap (the wrap hop is one first gap long and
    // begins with the restart). False keeps the plain restart, which lands every tile of the lap
    // one first gap after its note.
    bool alignEndlessMusic = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Run events.
    void gameStart() override;
    void gameContinue() override;
    void gameOver() override;
    void onGame() override;
    void offGame() override {}

    void gamePrepare();
    // Wakes the hidden parts of the pools (tiles, copies, diamond, landing effects) once at
    // scene start, so their first showing in play allocates nothing. Run by Start.
    void WarmPools();
    void generate();
    void spawn(Block& bl);
    void ClearText(Block& bl);
    float GetCurrentJumpTime(bool count);
    void DecreaseJumpNote();
    float GetMusicTime() const;
    void PlayMusic(bool isContinue);
    // PlayMusic(false) for the restart of an endless lap (see alignEndlessMusic).
    void RestartForEndless();
    Block& GetBlockByName(const std::string& name);
    void HitByColector(Block& b);
    void HitByColector(const std::string& name);

    // Landing feedback, size changes, copy drops and background changes.
    void Hit(Block& bl, int perfectCount);
    void ChangeBlockSize(int perfectCount);
    void SwitchBackGround();

    // Thins the notes (gaps under 0.6 beat), adds the lead-in and the end filling, and derives
    // the first gap and the start delay; a list that gives no first gap is emptied (tempo).
    static void PrepareNotes(std::vector<NoteData>& notes, float jumpTime, float musicLength, float startTime,
                             float& firstJumpTime, float& delayTime);
    // Tempo mode: the whole second of music at which endless play begins (the music length less
    // the lead of the pool, truncated towards zero).
    static int EndlessMark(float musicLength, float jumpTime, int blockTotal);

    // The sideways candidates of the next placement.
    struct MapPositions {
        std::array<float, 14> v{};
        int count = 0;
    };
    MapPositions GetMapPositions() const;
    // True when the music player failed to load the song and nothing was built.
    bool loadFailed = false;

private:
    void AddToPool(GameObject* obj, bool asTile);
    void LayOut();
    Routine UpdateBlockSize(int perfectCount);
    Routine HideClone(Block* copy);
    Routine BackgroundTransition(int current, int next);
    Routine PlayNextFrame();
    Routine PlayAt(double when, double rate);
    bool SquareIsCaption(const Block& b) const;
    // The steps of spawn for the s-th tile, in the order they draw from the random source.
    float SpawnDistance(int s) const;
    float SpawnSide(int s, const MapPositions& cand);
    bool SpawnMoving(int s) const;
    const char* SpawnCaption(int s);
    void SpawnDiamond(Block& bl, int s, bool caption);
    void SpawnCopies(const MapPositions& cand, Vector3 at, bool moving, bool forward);
    bool isTempo() const { return noteDatas.empty(); }
    bool restartingEndless_ = false;
    RoutineHandle delayedPlay_; // an aligned endless restart that waits for the song's start
};

} // namespace pj
