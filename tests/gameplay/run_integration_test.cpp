// A whole run, headless, through the pointer: start, every tile landed through the song,
// the wrap into endless mode, speed-up, streak growth and shrinking, background changes,
// a fall, the revive from the last landing, the second fall and the run-over panel.
#include <gtest/gtest.h>

#include <set>

#include "audio/superpowered_sdk.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/text3d.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/line_break.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "engine/ui/graphic.h"
#include "services/local/local_ad_service.h"
#include "shell/popup_ui.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

TEST(RunIntegration, WholeRunThroughThePointer) {
    Game g("short");
    ASSERT_TRUE(g.bot);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 20));
    Spawner* sp = Spawner::Intance;
    GameController* gc = GameController::controller;
    ASSERT_FALSE(sp->loadFailed);
    const int N = static_cast<int>(sp->noteDatas.size());
    ASSERT_GT(N, 30);
    EXPECT_EQ(sp->jumpTime, 0.5f);

    // Bad streak first: five off-centre landings shrink the tiles; then perfect ones grow them.
    g.bot->aimOffset = [](int landing) { return landing >= 3 && landing < 8 ? 0.3f : 0.0f; };
    // Land every tile of the song and a lap of endless play, then let the ball fall.
    g.bot->stopAfterLandings = N + 12;
    g.bot->revivesWithDiamonds = 1;
    // 15 diamonds < price 20: the video pays (the local ad network plays it; the bot closes it)
    float lastLandZ = 0;
    BallController::instance->onLanded = [&](const Block& b, bool, float, float, double) {
        lastLandZ = b.obj->transform.Position().z;
    };

    std::set<int> bgSeen;
    float minWidth = 100, maxWidth = 0, maxScale = 1;
    bool endlessCaption = false, revived = false;
    int refusedBefore = 0, reviveScore = -1;
    float reviveZ = 0, reviveLandZ = 0;
    int objectsAtStart = -1;
    ASSERT_TRUE(g.hb->StepUntil(
        [&] {
            if (gc->game == GameStatus::LIVE && objectsAtStart < 0)
                objectsAtStart = static_cast<int>(g.hb->engine().Objects().size());
            for (size_t i = 0; i < sp->bgsIm.size(); ++i)
                if (sp->bgsIm[i]->gameObject()->IsActiveSelf()) bgSeen.insert(static_cast<int>(i));
            float w = sp->blockList[0].sq->transform.localScale.x;
            if (w < 10) {
                minWidth = std::min(minWidth, w);
                maxWidth = std::max(maxWidth, w);
            }
            maxScale = std::max(maxScale, BallController::instance->ph->timeScale);
            for (const Block& b : sp->blockList)
                if (b.text && b.text->gameObject()->IsActiveSelf() && b.text->text && b.text->text->text == "ENDLESS MODE")
                    endlessCaption = true;
            if (UIController::ui->continueui->gameObject()->IsActiveSelf() && !revived) {
                reviveScore = gc->score;
                refusedBefore = BallController::instance->ph->refusedJumps;
                reviveLandZ = lastLandZ;
            }
            if (gc->replayCount == 1 && !revived && gc->game == GameStatus::LIVE) {
                revived = true;
                reviveZ = BallController::instance->cTransform->Position().z;
                g.bot->stopAfterLandings += 6; // a few landings on the revived track, then the second fall
            }
            return UIController::ui->gameover->IsActiveSelf();
        },
        200));

    // Every tile of the song and the endless lap was landed, none refused before the stop.
    EXPECT_EQ(refusedBefore, 0);
    EXPECT_GE(reviveScore, N + 12);
    EXPECT_TRUE(endlessCaption);
    EXPECT_GE(BallController::instance->ph->endlessMode, 1);
    EXPECT_GT(maxScale, 1.0f) << "the speed-up after UpSpeedScore never started";
    EXPECT_LT(minWidth, sp->blockScale.x) << "the bad streak did not shrink the tiles";
    EXPECT_GT(maxWidth, sp->blockScale.x) << "perfect streaks did not grow the tiles";
    EXPECT_GE(bgSeen.size(), 2u) << "the background never changed";
    // Revived once (score above 10), resumed on the tile of the last landing, fell again.
    EXPECT_TRUE(revived);
    EXPECT_EQ(gc->replayCount, 0) << "the results screen counts the run's revives and starts afresh";
    EXPECT_EQ(Prefs::Current().GetInt("revive", 0), 1);
    EXPECT_NEAR(reviveZ, reviveLandZ, 0.3f) << "the revive did not resume on the last landing's tile";
    EXPECT_GE(gc->score, reviveScore + 6) << "the revived run did not land on";
    EXPECT_FALSE(UIController::ui->continueui->gameObject()->IsActiveSelf());
    EXPECT_EQ(gc->game, GameStatus::DIE);
    EXPECT_EQ(Prefs::Current().GetInt("PlayCount", 0), 1) << "a revive is not a fresh run";
    // Stars: the share of the song's beats landed (past all of them here).
    float beats = sp->fullTime / sp->jumpTime;
    EXPECT_GE(gc->score, beats);
    EXPECT_EQ(gc->GetStars(), 3);
    // The challenges the run reached open their dialogs over the results: not part of play.
    for (PopupUI* d : std::vector<PopupUI*>(PopupUI::Live())) d->Close();
    g.hb->StepFor(1);
    // The interstitial that may follow the run-over panel is not part of play: take it down.
    if (auto* ads = MobileServices::instance().AdsAs<LocalAdService>(); ads && ads->Panel()) {
        ads->Abandon();
        g.hb->StepFrames(1);
    }
    EXPECT_EQ(objectsAtStart, static_cast<int>(g.hb->engine().Objects().size()))
        << "objects were created or destroyed during play";
}

} // namespace
} // namespace pj::test
