// Spawner: loading the song, the tile pool, placement and endless repetition; the timing
// (notes, hop gaps, music start) is in spawner_timing.cpp.
#include "gameplay/spawner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "audio/superpowered_sdk.h"
#include "content/note_generation.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "gameplay/hit_shadow_anim.h"
#include "gameplay/line_break.h"
#include "gameplay/platform_joker.h"
#include "tuning/remote_variables.h"

namespace pj {

using com::Brindle::Data::Difficulty;
using com::Brindle::Data::NoteGeneration;

// Both helpers read the ball afresh on each call, so they work before the ball exists: Ph() is
// then null and BallEndless() counts as lap 0.
static BallPhysicalController* Ph() { return BallController::instance ? BallController::instance->ph : nullptr; }
static int BallEndless() { return Ph() ? Ph()->endlessMode : 0; }

// Runs in a fixed order: notes and pool sizes first, then tempo and music length, which
// PrepareNotes needs, and the pools last. Both early returns set loadFailed and leave blockList
// and cloneList empty, so loops over them do nothing.
void Spawner::Awake() {
    Intance = this;
    song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
    noteDatas.clear();

    // Note file: beside the audio the song plays from, ".bin" for ".mp3" (none for imported songs).
    if (auto bytes = RemoteFilesData::LoadFileBinary(RemoteFilesData::SongNotePath(song.path))) {
        // A damaged note file must not take the screen down: log it and play in tempo mode.
        try {
            // The loader hands its notes to a callback, which copies them into noteDatas. If it
            // throws, the list is emptied, and an empty list is what selects tempo mode everywhere
            // else.
            NoteGeneration::LoadFileContent(
                *bytes, Difficulty::Easy, [this](const std::vector<NoteData>& notes) { noteDatas = notes; },
                [](const std::string& text) { Log::Error(text); });
        } catch (const std::exception& e) {
            Log::Error(std::string("Pondjump Spawner.LoadNotes ex:") + e.what());
            noteDatas.clear();
        }
    }

    themeId = CoreData::GetSelectedTheme(song.path);
    // Themes 6 and 7 get one tile more than the tuning value. The sum is held to at least 1
    // because the template itself is tile 0.
    blockTotal = RemoteVariables::Block_Total() + ((themeId == 6 || themeId == 7) ? 1 : 0);
    if (blockTotal < 1) blockTotal = 1; // a pool needs its template tile
    // GRID3 puts two copies beside a tile, so the pool holds two per tile plus two spare: 8 tiles
    // give 18 copies.
    cloneTotal = 2 * blockTotal + 2;
    bmp = song.bmp;
    delayTime = song.startTime;
    isNewChallenge = CoreData::CheckNewChallenge();
    if (!isNewChallenge) cloneTotal = 0;

    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    // The music length is needed for the notes, fullTime and the endless mark, so without a ready
    // player nothing further is built.
    if (!music || !music->IsReady()) {
        loadFailed = true;
        return;
    }
    // With isNewChallenge off, onGame keeps every band in NORMAL and no grid lanes are laid.
    if (song.type == "OPEN" && !(RemoteFilesData::instance && RemoteFilesData::instance->IsLocalSong(song.path)))
        isNewChallenge = false;

    // Written as !(bmp > 0) so that NaN is caught along with zero and negatives; the division
    // below needs a positive tempo.
    if (!(bmp > 0)) {
        Log::Error("Pondjump Spawner.Awake ex: song tempo " + std::to_string(bmp) + " is not positive, using 100");
        bmp = 100;
    }
    // Seconds per beat: a tempo of 120 gives 0.5, the fallback of 100 gives 0.6.
    jumpTime = 60.0f / bmp;
    const float musicLength = music->musicLength;

    // Fills in firstJumpTime and delayTime by reference and may empty the notes, so fullTime must
    // be worked out after it: 180 s of music with a delay of 2 s leaves 178.
    PrepareNotes(noteDatas, jumpTime, musicLength, song.startTime, firstJumpTime, delayTime);
    fullTime = musicLength - delayTime;

    // The pool: the template is tile 0; copies are made through its factory.
    GameObject* sq0 = block ? block->Find("Square") : nullptr;
    if (!sq0) {
        Log::Error("Pondjump Spawner.Awake ex: the tile template has no \"Square\"");
        loadFailed = true;
        return;
    }
    // Taken before any caption widens a tile; generate and gameContinue restore tiles to this
    // size.
    blockScale = sq0->transform.localScale;
    blockList.reserve(blockTotal);
    cloneList.reserve(cloneTotal);
    // The template must enter first, as index 0. Adding it as a tile only renames it, so the
    // copies made from it below still have all their parts.
    AddToPool(block, true);
    for (int i = 1; i < blockTotal; ++i) {
        GameObject* copy = Instantiate(block);
        copy->SetActive(false);
        AddToPool(copy, true);
    }
    // Decoys come from the same template; AddToPool strips each one after copying, which leaves
    // the template whole.
    for (int i = 0; i < cloneTotal; ++i) {
        GameObject* copy = Instantiate(block);
        copy->SetActive(false);
        AddToPool(copy, false);
    }
    // The diamond moves from tile to tile by re-parenting; parent it under each tile once now so
    // every tile's child list already has room and play never grows one.
    if (diamond) {
        Transform* home = diamond->transform.Parent();
        for (Block& b : blockList) diamond->transform.SetParent(&b.obj->transform, false);
        diamond->transform.SetParent(home, false);
    }
    blockPosition = block->transform.Position();
    // Wide enough to reach from the outer edge of a tile at the far left to that of one at the far
    // right: a greatest distance of 3 and a tile width of 2 give 8. SquareIsCaption later
    // recognises a caption tile by this width.
    scaleTextSize.x = 2 * RemoteVariables::Block_MaxDistance() + blockList[0].sq->transform.localScale.x;
    endlessMark = EndlessMark(musicLength, jumpTime, blockTotal);
}

// Looks up the parts of a tile once, so play works with stored pointers. "Square" must exist, as
// it is used unchecked; Awake has tested the template for it. The other parts may be absent and
// are then null, which their users test for.
void Spawner::AddToPool(GameObject* obj, bool asTile) {
    Block b;
    b.obj = obj;
    b.pj = obj->GetComponent<PlatformJoker>();
    b.sq = obj->Find("Square");
    GameObject* psObj = b.sq->Find("PS");
    b.ps = psObj ? psObj->GetComponent<ParticleSystem>() : nullptr;
    // On theme 7 the materials come from a child of the Square, on the other themes from the
    // Square itself.
    GameObject* matObj = themeId == 7 ? b.sq->Find("Obj/Color") : b.sq;
    if (matObj)
        if (auto* mr = matObj->GetComponent<MeshRenderer>()) b.ma = mr->GetMaterials();
    GameObject* perfect = b.sq->Find("Perfect");
    b.anim = perfect ? perfect->GetComponent<Animator>() : nullptr;
    GameObject* text = obj->Find("Text");
    b.text = text ? text->GetComponent<LineBreak>() : nullptr;
    GameObject* shadow = b.sq->Find("HitShadow");
    b.hitShadow = shadow ? shadow->GetComponent<HitShadowAnim>() : nullptr;
    GameObject* fire = b.sq->Find("TOP-FIRE");
    b.topFire = fire ? fire->GetComponent<SpriteRenderer>() : nullptr;
    if (asTile) {
        // The name is the tile's index in blockList, taken before the push, so the template is
        // "0". GetBlockByName finds tiles by it.
        obj->name = std::to_string(blockList.size());
        blockList.push_back(b);
        return;
    }
    // From here on the object is a decoy: its Square has its own tag, its top fire stays lit where
    // spawn hides a tile's, and its box is 0.4 shorter along the track.
    b.sq->tag = "BlockClone";
    if (b.topFire) b.topFire->gameObject()->SetActive(true);
    if (auto* box = b.sq->GetComponent<BoxCollider>()) box->size.z -= 0.4f;
    for (GameObject* child : {text, psObj, perfect, shadow})
        if (child) Destroy(child);
    // These objects were just destroyed, so the pointers must be cleared too; code that tests them
    // then skips decoys.
    b.text = nullptr;
    b.ps = nullptr;
    b.anim = nullptr;
    b.hitShadow = nullptr;
    if (themeId == 7)
        if (GameObject* stroke = b.sq->Find("Obj/Stroke")) stroke->SetActive(false);
    cloneList.push_back(b);
}

// Wakes every component under `o` that has not woken yet. Objects built hidden wake on their
// first showing, and that may fall in a frame of play (a recycled tile shows the diamond or a
// caption): their first wake-up reserves pools (particles), which must not happen then.
static void WakeHidden(GameObject* o) {
    // The children are visited between showing and hiding, so each is reached while its parent is
    // shown. Only objects that were hidden are hidden again, which leaves the scene as it was.
    const bool hidden = !o->IsActiveSelf();
    if (hidden) o->SetActive(true);
    for (int i = 0; i < o->transform.ChildCount(); ++i) WakeHidden(o->transform.GetChild(i)->gameObject());
    if (hidden) o->SetActive(false);
}

// Subscribing is what brings the run events (gameStart, gameOver and the rest) here. WarmPools
// needs the pools that Awake built.
void Spawner::Start() {
    if (GameController::controller) GameController::controller->addSubcriber(this);
    WarmPools();
}

void Spawner::WarmPools() {
    for (Block& b : blockList) WakeHidden(b.obj);
    for (Block& c : cloneList) WakeHidden(c.obj);
    for (GameObject* o :
         {diamond, brustEffect ? brustEffect->gameObject() : nullptr, burnedEffect ? burnedEffect->gameObject() : nullptr})
        if (o) WakeHidden(o);
    if (BallController* ball = BallController::instance)
        if (ball->brokenEffect) WakeHidden(ball->brokenEffect->gameObject());
}

void Spawner::OnDestroy() {
    // Cleared only if it still points here, so a spawner that has already taken over keeps its
    // place.
    if (Intance == this) Intance = nullptr;
}

void Spawner::Update() {}

Spawner::MapPositions Spawner::GetMapPositions() const {
    MapPositions m;
    // At least 1, as it divides spawnCount. With an interval of 50, a spawnCount of 120 is band 2
    // and uses the third distance pair; from band 3, or once the ball is in an endless lap, the
    // fourth applies.
    int interval = std::max(1, RemoteVariables::Distance_Interval());
    int band = spawnCount / interval;
    FloatPair pair = RemoteVariables::Distance_MinMax1();
    if (band > 2 || BallEndless() >= 1) pair = RemoteVariables::Distance_MinMax4();
    else if (band == 2) pair = RemoteVariables::Distance_MinMax3();
    else if (band == 1) pair = RemoteVariables::Distance_MinMax2();
    float mn = pair[0], mx = pair[1];
    if (gamePlay != GAME_PLAY::NORMAL) {
        // Lanes must lie further apart than the widest tile or neighbours would overlap: a
        // distance of 2 with a largest size of 2.5 becomes 2.6.
        if (!(mx > RemoteVariables::Block_MaxSize())) mx = RemoteVariables::Block_MaxSize() + 0.1f;
        m.v[0] = -mx;
        m.v[1] = 0;
        m.v[2] = mx;
        m.count = 3;
        return m;
    }
    float d = mx - mn;
    // The repeats are weights: 8 of the 14 entries are the greatest distance. A range of 1 to 3
    // gives 0, 1, 1.4, 1.8, 2.2, 2.6 and eight times 3. All are to one side; SpawnSide does the
    // switching.
    m.v = {0, mn, mn + 0.2f * d, mn + 0.4f * d, mn + 0.6f * d, mn + 0.8f * d, mx, mx, mx, mx, mx, mx, mx, mx};
    m.count = 14;
    return m;
}

bool Spawner::SquareIsCaption(const Block& b) const { return std::fabs(b.sq->transform.localScale.x - scaleTextSize.x) < 1e-3f; }

// Where the s-th tile lies along the track: its note's time at the ball's speed (laps of the
// notes in endless mode), or one span per tile in tempo mode.
float Spawner::SpawnDistance(int s) const {
    // Worked case: speed 10, delay 1, first gap 1, notes at 2, 3, 4 and 5 s. Tile 3 lies at 10 *
    // (5 - 1) = 40. An aligned lap lasts 5 + 1 - 2 = 4 s, so tile 4 lies at 10 + 40 = 50, one
    // first gap past tile 3.
    const int N = static_cast<int>(noteDatas.size());
    const float speed = RemoteVariables::BallSpeed();
    if (N == 0) return RemoteVariables::Block_Span() * static_cast<float>(s);
    if (s < N) return speed * (noteDatas.at(s).timeAppear - delayTime);
    float lapStart = alignEndlessLaps ? noteDatas.at(0).timeAppear : delayTime;
    float lap = noteDatas.back().timeAppear + firstJumpTime - lapStart;
    return speed * (noteDatas.at(s % N).timeAppear - delayTime) + speed * lap * static_cast<float>(s / N);
}

// Sideways: from the third tile on, a random candidate, mostly switching sides; a rest note
// sits in the middle.
float Spawner::SpawnSide(int s, const MapPositions& cand) {
    const int N = static_cast<int>(noteDatas.size());
    float x = 0;
    if (s >= 3) {
        // Indices count from 0, so tiles 0 to 2 stay centred. Tile 3 draws from the last two
        // candidates, which in NORMAL are both the greatest distance.
        int idx = s == 3 ? Random::Range(cand.count - 2, cand.count) : Random::Range(0, cand.count);
        float v = cand.v.at(idx);
        // After a tile on the positive side, a positive draw is flipped in 7 cases of 8. After a
        // flip prevPosX is negative, so the next positive draw stands, and the track swings back.
        x = (prevPosX > 0 && v > 0 && Random::Range(0, 8) != 0) ? -v : v;
        prevPosX = x;
    }
    // prevPosX keeps the drawn value even when the rest note centres the tile, so the side
    // switching carries on across rests.
    if (N > 0 && noteDatas.at(s % N).nodeID == -1) x = 0;
    return x;
}

// A moving tile: now and then on a song that is not open, past the speed-up score.
bool Spawner::SpawnMoving(int s) const {
    if (song.type != "OPEN" && gamePlay == GAME_PLAY::NORMAL &&
        (BallEndless() > 0 || RemoteVariables::Block_EndlessMovingOnly() == 0))
        return Random::Range(0, 10) == 0 && s > RemoteVariables::UpSpeedScore();
    return false;
}

// The caption a tile past the song's end carries, if any: the start of endless mode once, the
// player's best score (one tile later when both fall on it).
const char* Spawner::SpawnCaption(int s) {
    const char* caption = nullptr;
    // The test is against the pool size: with 8 tiles, tile 9 is the first that can carry a
    // caption, so a best score of 8 or less shows none.
    if (s > blockTotal) {
        if (endlessMode && !showedEndlessModeText) {
            caption = endlessCaption.c_str();
            showedEndlessModeText = true;
        }
        if (s == bestScore) {
            // If endless mode and a best score of 200 both fall on tile 200, the best moves to 201
            // and is shown by the next tile. The pointers returned refer to member strings, which
            // gamePrepare sets anew.
            if (caption) bestScore = s + 1;
            else caption = highscoreCaption.c_str();
        }
    }
    return caption;
}

// The one diamond of the track: past the song's end it may settle on a plain tile.
void Spawner::SpawnDiamond(Block& bl, int s, bool caption) {
    if (!diamond) return;
    // Placed only while hidden, so one showing on the track is not pulled away to another tile.
    if (s > blockTotal && !caption && !diamond->IsActiveSelf()) {
        float ts = Ph() ? Ph()->timeScale : 1.0f;
        // A faster ball makes it rarer: a time scale of 1.5 and a rate of 20 give 30, so one tile
        // in 30. Below 2 the value 1 cannot be drawn and no diamond appears.
        int n = static_cast<int>(ts * static_cast<float>(RemoteVariables::DiamondsRate()));
        if (Random::Range(0, n) == 1) {
            diamond->transform.SetParent(&bl.obj->transform, false);
            diamond->SetActive(true);
        }
    } else if (s <= blockTotal) {
        diamond->SetActive(false);
    }
}

// Grid modes: copies of the tile on the other lanes (all of them in GRID3, one in GRID2).
void Spawner::SpawnCopies(const MapPositions& cand, Vector3 at, bool moving, bool forward) {
    if (cloneList.empty()) return;
    float lanes[3] = {cand.v[0], cand.v[1], cand.v[2]};
    // Takes the first hidden copy in the pool. If all are in use, the lane is left empty and
    // nothing is created.
    auto place = [&](float lane) {
        for (Block& c : cloneList) {
            if (c.obj->IsActiveSelf()) continue;
            c.obj->transform.localPosition = Vector3(lane, at.y, at.z);
            c.obj->SetActive(true);
            if (c.pj) {
                c.pj->Moving(moving, forward, false);
                c.pj->FlyEffect();
            }
            return;
        }
    };
    if (gamePlay == GAME_PLAY::GRID3) {
        for (float lane : lanes)
            if (std::fabs(lane - at.x) > 1e-3f) place(lane);
    } else {
        // Finds the lane the tile stands in. A tile on an outer lane gets its copy in the middle;
        // a tile in the middle gets one on a random outer lane.
        int li = 0;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(lanes[i] - at.x) <= 1e-3f) li = i;
        if (li != 1) place(lanes[1]);
        else place(lanes[Random::Range(0, 2) == 0 ? 0 : 2]);
    }
}

// Places a tile as the next on the track, whether first laid or recycled; its height is kept. The
// steps share one random source, so reordering them changes the track. An exception is logged and
// ends only this placement, though spawnCount may already have advanced.
void Spawner::spawn(Block& bl) {
    try {
        // Read before spawnCount advances, so the distance band is that of the tile placed before
        // this one.
        MapPositions cand = GetMapPositions();
        float y = bl.obj->transform.localPosition.y;
        spawnCount += 1;
        const int s = spawnCount;
        bl.index = s;
        const int N = static_cast<int>(noteDatas.size());
        // The first tile of each lap: with 120 notes, tiles 120, 240 and so on. It must be set
        // before SpawnCaption, which reads it for this same tile.
        if (N > 0 && s >= N && s % N == 0) endlessMode = true;
        float z = SpawnDistance(s);
        float x = SpawnSide(s, cand);
        bool forward = Random::Range(0, 2) == 0;
        bool moving = SpawnMoving(s);

        const char* caption = SpawnCaption(s);
        if (caption) {
            if (bl.text) {
                bl.text->SetText(caption);
                bl.text->gameObject()->SetActive(true);
                if (themeId == 6 || themeId == 7) bl.text->transform().localPosition = textPosition;
            }
            // A caption tile is centred, still and without copies, as its widened Square spans the
            // lanes. Themes 6 and 7 keep the tile's size and only move the text.
            if (themeId != 6 && themeId != 7) bl.sq->transform.localScale = scaleTextSize;
            if (bl.anim) bl.anim->gameObject()->SetActive(false);
            bl.obj->transform.localPosition = Vector3(0, y, z);
            moving = false;
        } else {
            ClearText(bl);
            bl.obj->transform.localPosition = Vector3(x, y, z);
        }
        SpawnDiamond(bl, s, caption != nullptr);

        // The modulo lets a theme have fewer colours than backgrounds.
        if (!colors.empty()) bl.SetColor(colors[currentBg % colors.size()]);
        if (bl.pj) bl.pj->Moving(moving, forward, false);
        if (!caption && gamePlay != GAME_PLAY::NORMAL) SpawnCopies(cand, Vector3(x, y, z), moving, forward);

        if (bl.pj) bl.pj->FlyEffect();
        // A recycled tile may still show these from its last landing.
        if (bl.topFire) bl.topFire->gameObject()->SetActive(false);
        if (bl.hitShadow) bl.hitShadow->gameObject()->SetActive(false);
    } catch (const std::exception& e) {
        Log::Error(std::string("Pondjump Spawner.spawn ex:") + e.what());
    }
}

void Spawner::ClearText(Block& bl) {
    if (bl.text) bl.text->gameObject()->SetActive(false);
    // The size comes from a tile in the pool that is no caption rather than from blockScale, so a
    // recycled tile matches the size tiles have at this moment. If the first three are all
    // captions, its size is left alone.
    for (int i = 0; i < 3 && i < static_cast<int>(blockList.size()); ++i) {
        const Block& other = blockList[i];
        if (!SquareIsCaption(other)) {
            bl.sq->transform.localScale = other.sq->transform.localScale;
            break;
        }
    }
    if (bl.anim) bl.anim->gameObject()->SetActive(true);
}

void Spawner::generate() {
    for (Block& b : blockList) {
        // Reset before spawn, which may widen the tile for a caption. Tiles are laid in list order
        // from spawnCount + 1, so blockList[0] ends up nearest the ball; LayOut relies on that.
        b.sq->transform.localScale = blockScale;
        spawn(b);
    }
    for (Block& c : cloneList) c.sq->transform.localScale = blockScale;
}

void Spawner::gamePrepare() {
    gamePlay = GAME_PLAY::NORMAL;
    // Read again for each run, since SpawnCaption may have moved it on by one.
    bestScore = CoreData::GetBestScore(song.path);
    // Looked up here, so the landing frames that place a caption only copy it.
    endlessCaption = LocalizationManager::Text("ENDLESS_MODE");
    highscoreCaption = LocalizationManager::Text("NEW_HIGHSCORE");
    showedEndlessModeText = false;
    endlessMode = false;
    currentJumpNote = 0;
    // spawn adds one first, so the first tile laid gets index 0.
    spawnCount = -1;

    for (Block& b : blockList) b.obj->SetActive(true);
    if (!blockList.empty()) {
        Block& b0 = blockList[0];
        if (b0.pj) b0.pj->Moving(false, true, false);
        // Brings back the height too, which spawn takes over from the tile as it is.
        b0.obj->transform.SetPosition(blockPosition);
        if (b0.text) b0.text->gameObject()->SetActive(false);
    }
    currentBg = (themeId == 7 || bgsIm.empty()) ? 0 : Random::Range(0, static_cast<int>(bgsIm.size()));
    // The routine is stopped before its tweens are cancelled below, so it cannot go on driving the
    // images being reset here.
    if (bgCoroutine) StopRoutine(bgCoroutine);
    bgCoroutine = {};
    onTransition = false;
    for (size_t i = 0; i < bgsIm.size(); ++i) {
        // The stopped change's cross-fade goes with it, or it would fade the drawn image out.
        Tween::Cancel(bgsIm[i]->gameObject());
        bgsIm[i]->gameObject()->SetActive(static_cast<int>(i) == currentBg);
        bgsIm[i]->color.a = 1;
    }
    if (!colors.empty()) {
        Color c = colors[currentBg % colors.size()];
        for (Block& b : blockList) b.SetColor(c);
        // Decoys are 30% darker than the real tiles: a channel of 1.0 becomes 0.7.
        for (Block& b : cloneList) b.SetColor(Color::Lerp(c, Color::black(), 0.3f));
    }

    if (trees) {
        if (cloneTrees) Destroy(cloneTrees);
        cloneTrees = Instantiate(trees);
        cloneTrees->SetActive(true);
        // The old pointers belong to the scenery just destroyed, so the list must be rebuilt from
        // the new copy.
        colorySprites.clear();
        if ((themeId == 4 || themeId == 5) && cloneTrees->transform.ChildCount() >= 2) {
            Transform* a = cloneTrees->transform.GetChild(0);
            Transform* b = cloneTrees->transform.GetChild(1);
            for (int i = 0; i < a->ChildCount(); ++i) {
                if (auto* sa = a->GetChild(i)->gameObject()->GetComponent<SpriteRenderer>()) colorySprites.push_back(sa);
                if (Transform* bc = b->GetChild(i))
                    if (auto* sb = bc->gameObject()->GetComponent<SpriteRenderer>()) colorySprites.push_back(sb);
            }
        }
        if (!colorSub.empty())
            for (SpriteRenderer* sr : colorySprites) sr->color = colorSub[currentBg % colorSub.size()];
    }
    if (coloryImage && !colorSub.empty()) coloryImage->color = colorSub[currentBg % colorSub.size()];
    LayOut();
}

void Spawner::LayOut() {
    // Must come first: ball, trail, camera and ground are all placed from where tile 0 now lies.
    // For z0 = 100 the camera goes to 93 and, at a segment length of 40, the ground parts to 98,
    // 138 and so on.
    generate();
    float z0 = blockList.empty() ? 0 : blockList[0].obj->transform.Position().z;
    GameController* gc = GameController::controller;
    float by = gc ? gc->ballPosition.y : 0.2f;
    if (BallController* ball = BallController::instance) {
        ball->gameObject()->SetActive(true);
        ball->cTransform->SetPosition(Vector3(0, by, z0));
        if (ball->ph && ball->ph->trailParticleSystem) ball->ph->trailParticleSystem->transform().SetPosition(Vector3(0, by, z0));
    }
    float camZ = z0 - 7;
    if (followCamera) {
        Vector3 p = followCamera->transform().Position();
        followCamera->transform().SetPosition(Vector3(0, p.y, camZ));
    }
    if (diamond) diamond->SetActive(false);
    for (size_t i = 0; i < groundParts.size(); ++i) {
        Vector3 p = groundParts[i]->transform.localPosition;
        p.z = camZ + 5 + groundPathLength * static_cast<float>(i);
        groundParts[i]->transform.localPosition = p;
    }
}

void Spawner::gameStart() {
    GameController* gc = GameController::controller;
    // From the first replay on, the music is asked to continue instead of starting afresh.
    PlayMusic(gc && gc->replayCount >= 1);
}

void Spawner::gameContinue() {
    const int N = static_cast<int>(noteDatas.size());
    if (N == 0) {
        // Steps back by the pool so the same stretch is laid again: with 8 tiles up to index 20,
        // spawnCount becomes 12 and LayOut places 13 to 20.
        spawnCount -= RemoteVariables::Block_Total();
    } else {
        currentJumpNote -= 1;
        // Makes tile 0 the one for the note stepped back to: 100 notes, lap 1 and currentJumpNote
        // 31 give 30 and a spawnCount of 129, so the first tile laid is 130.
        spawnCount = N * BallEndless() + currentJumpNote - 1;
    }
    LayOut();
    // Has to follow LayOut, whose spawn calls set sideways positions, movement and copies. A
    // revive starts on tiles that are centred, still and without decoys; Squares 10 or wider keep
    // their size.
    for (Block& b : blockList) {
        b.obj->SetActive(true);
        Vector3 p = b.obj->transform.localPosition;
        p.x = 0;
        b.obj->transform.localPosition = p;
        if (b.sq->transform.localScale.x < 10) b.sq->transform.localScale = blockScale;
        if (b.pj) b.pj->isMoving = false;
    }
    for (Block& c : cloneList) c.obj->SetActive(false);
}

void Spawner::gameOver() {
    // Stopped first, or a waiting endless restart could start the music again after the run has
    // ended.
    if (delayedPlay_) StopRoutine(delayedPlay_);
    delayedPlay_ = {};
    for (Block& b : blockList) b.obj->SetActive(false);
    for (Block& c : cloneList) c.obj->SetActive(false);
    if (BallController* ball = BallController::instance) {
        // The ball is halted and its physics switched off before it is hidden; LayOut shows the
        // object again.
        if (ball->ph && ball->ph->rb) ball->ph->rb->velocity = Vector3();
        if (ball->ph) ball->ph->SetEnabled(false);
        ball->gameObject()->SetActive(false);
    }
    if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SmoothStop(0.1f);
}

void Spawner::onGame() {
    int interval = std::max(1, RemoteVariables::Distance_Interval());
    int band = spawnCount / interval;
    // Modes repeat every four bands: with an interval of 50, tiles 50 to 99 are GRID2 and 150 to
    // 199 GRID3, the rest NORMAL. Adding 4 keeps the result within 0 to 3 when spawnCount is
    // negative.
    switch (((band % 4) + 4) % 4) {
        case 1: gamePlay = isNewChallenge ? GAME_PLAY::GRID2 : GAME_PLAY::NORMAL; break;
        case 3: gamePlay = isNewChallenge ? GAME_PLAY::GRID3 : GAME_PLAY::NORMAL; break;
        default: gamePlay = GAME_PLAY::NORMAL; break;
    }
    // With 8 tiles and an interval of 50 the background changes at 58, 108 and so on. spawnCount
    // can stay on such a value over several calls, and onTransition keeps a running change from
    // being started again.
    if (!onTransition && spawnCount > blockTotal && (spawnCount - blockTotal) % interval == 0 && themeId != 6) SwitchBackGround();
    // Compares whole seconds, so a mark of 170 matches any position from 170 up to 171. This is
    // how tempo mode enters endless play, having no laps of notes to count.
    if (noteDatas.empty() && SuperpoweredSDK::instance &&
        static_cast<int>(SuperpoweredSDK::instance->GetPosition()) == endlessMark)
        endlessMode = true;
}

Block& Spawner::GetBlockByName(const std::string& name) {
    for (Block& b : blockList)
        if (b.obj->name == name) return b;
    // An unknown name falls back to tile 0; with an empty pool, at(0) throws.
    return blockList.at(0);
}

// Recycles a tile: its particles are stopped and hidden before spawn moves it ahead, so they do
// not travel along with it.
void Spawner::HitByColector(Block& b) {
    if (b.ps) {
        b.ps->Stop(true, true);
        b.ps->gameObject()->SetActive(false);
    }
    spawn(b);
}

void Spawner::HitByColector(const std::string& name) { HitByColector(GetBlockByName(name)); }

} // namespace pj
