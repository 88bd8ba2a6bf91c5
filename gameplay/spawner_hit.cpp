// Spawner, what a landing does to the track: feedback on the tile, the streak growth and
// shrinking of every tile, the drop of a row's decoys and the slow background colour change.
#include <cmath>

#include "audio/sound_manager.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/hit_shadow_anim.h"
#include "gameplay/line_break.h"
#include "gameplay/platform_joker.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"

namespace pj {

// Hit darkens and decorates the tile just landed on, stores its z in burnPosition and starts a
// HideClone routine for each active clone in the same row. ChangeBlockSize and SwitchBackGround
// start routines of their own, which spread size and colour changes over later frames on the same
// blockList and cloneList. burnPosition links a landing to the colour change: BackgroundTransition
// recolours only the blocks beyond it, so a landed tile keeps its burnt colour. InEndless selects
// the stronger look, and answers false while there is no ball or no ph.
static bool InEndless() {
    BallController* b = BallController::instance;
    return b && b->ph && b->ph->endlessMode != 0;
}

void Spawner::Hit(Block& bl, int perfectCount) {
    if (bl.sq->transform.localScale.x > 10 && SoundManager::instance) SoundManager::instance->PlaySingleSound("checkPoint");
    if (UIController::ui) UIController::ui->SetRoadPercent();
    if (bl.text && bl.text->gameObject()->IsActiveSelf() && (themeId == 6 || themeId == 7)) bl.text->StartHide();

    const float z = bl.obj->transform.Position().z;
    // Rows are matched by z with a tolerance of 0.01, because positions are floats and may differ
    // slightly within a row.
    for (Block& c : cloneList)
        if (c.obj->IsActiveSelf() && std::fabs(c.obj->transform.Position().z - z) < 0.01f) StartRoutine(HideClone(&c));

    const bool endless = InEndless();
    ParticleSystem* shown = endless ? burnedEffect : brustEffect;
    ParticleSystem* hidden = endless ? brustEffect : burnedEffect;
    if (hidden) hidden->gameObject()->SetActive(false);
    if (shown && BallController::instance) {
        shown->gameObject()->SetActive(true);
        Vector3 ball = BallController::instance->cTransform->Position();
        Vector3 p = shown->transform().Position();
        // Only x and z follow the ball; the effect keeps its own height.
        shown->transform().SetPosition(Vector3(ball.x, p.y, ball.z));
        shown->Play();
    }

    if (bl.topFire) {
        bl.topFire->gameObject()->SetActive(true);
        fireColor.a = endless ? 0.7f : 0.3f;
        bl.topFire->color = fireColor;
    }
    // This is the share of black mixed into the current colour: 0.22 leaves 78% of it, 0.7 leaves
    // 30%.
    float burn = themeId == 7 ? (endless ? 0.9f : 0.45f) : (endless ? 0.7f : 0.22f);
    bl.SetColor(Color::Lerp(bl.GetColor(), Color::black(), burn));
    burnPosition = z;
    if (bl.pj) bl.pj->sinkTime = 1;
    // IsPlaying has to be asked before the next line switches the particle object off.
    if (bl.ps && !bl.ps->IsPlaying() && bl.hitShadow) bl.hitShadow->ActiveAnim();
    if (bl.ps) bl.ps->gameObject()->SetActive(false);

    if (perfectCount >= 1) {
        // With a trigger of 5, base is 2: a streak of 3 gives one particle at size 3, a streak of
        // 4 gives two at 3.5, and 5 gives three at 4. Longer streaks add particles but no more
        // size.
        int base = RemoteVariables::Block_PerfectTrigger() - 3;
        if (perfectCount > base && bl.ps) {
            bl.ps->gameObject()->SetActive(true);
            int count = perfectCount - base;
            bl.ps->main.maxParticles = count;
            bl.ps->sizeOverLifetime.sizeMultiplier = count == 1 ? 3.0f : (count == 2 ? 3.5f : 4.0f);
            bl.ps->Play();
        }
        for (Block& b : blockList)
            if (b.anim && b.anim->gameObject()->IsActiveInHierarchy()) b.anim->Play("FadeInOut", -1, 0);
    }
}

void Spawner::ChangeBlockSize(int perfectCount) { StartRoutine(UpdateBlockSize(perfectCount)); }

// A positive streak grows the tiles, a negative one shrinks them and 0 changes nothing. The first
// block's scale stands for all of them in the limit checks, so blockList must not be empty.
Routine Spawner::UpdateBlockSize(int perfectCount) {
    const float step = RemoteVariables::Block_DeltaSize();
    // The change takes about 0.2 s. The first frame's length sets delta for the whole run: at 1/60
    // s it is a twelfth of step, so about 12 frames.
    float delta = step * Time::deltaTime / 0.2f;
    if (!(delta > 0)) delta = step; // no frame time to spread over: change in one step
    Vector3 s = blockList.at(0).sq->transform.localScale;
    // Depth grows in proportion to width, so a tile of x 2 and z 4 gains 2 in z for each 1 in x.
    // Height stays as it is.
    Vector3 increaseDelta = Vector3(1, 0, s.z / s.x) * delta;
    float increaseAmount = step;
    if (perfectCount == 0) co_return;
    // The limits are strict: at width 3 with a step of 0.5 and a minimum of 2.5, nothing shrinks.
    if (perfectCount < 0 && !(s.x - step > RemoteVariables::Block_MinSize())) co_return;
    if (perfectCount >= 1 && !(s.x + step < RemoteVariables::Block_MaxSize())) co_return;
    const float sign = perfectCount >= 1 ? 1.0f : -1.0f;
    while (increaseAmount > 0) {
        increaseAmount -= delta;
        // Blocks already as wide as scaleTextSize.x keep their size; clones are resized without
        // this test.
        for (Block& b : blockList)
            if (b.sq->transform.localScale.x < scaleTextSize.x) b.sq->transform.localScale += increaseDelta * sign;
        for (Block& c : cloneList) c.sq->transform.localScale += increaseDelta * sign;
        co_await Wait::NextFrame();
    }
}

Routine Spawner::HideClone(Block* copy) {
    float t = 0;
    const float time = 0.3f;
    // The object may be destroyed between frames, so it is looked up again through the Ref after
    // each wait, and copy is not used past this line.
    Ref<GameObject> obj(copy->obj);
    while (t < time) {
        GameObject* o = obj.Get();
        if (!o) co_return;
        // Over 0.3 s this moves the clone about 12 units down in theme 0, or about 9 units back
        // along z in the others.
        Vector3 step = themeId == 0 ? Vector3(0, -40, 0) : Vector3(0, 0, -30);
        o->transform.localPosition += step * Time::deltaTime;
        t += Time::deltaTime;
        co_await Wait::NextFrame();
    }
    if (GameObject* o = obj.Get()) o->SetActive(false);
}

void Spawner::SwitchBackGround() {
    onTransition = true;
    int current = -1;
    for (size_t i = 0; i < bgsIm.size(); ++i)
        if (bgsIm[i]->gameObject()->IsActiveSelf()) {
            current = static_cast<int>(i);
            break;
        }
    if (current < 0) return;
    // The order wraps round: with three backgrounds, index 2 is followed by 0.
    int next = current + 1 >= static_cast<int>(bgsIm.size()) ? 0 : current + 1;
    bgCoroutine = StartRoutine(BackgroundTransition(current, next));
}

Routine Spawner::BackgroundTransition(int current, int next) {
    Image* cur = bgsIm[current];
    Image* nxt = bgsIm[next];
    nxt->gameObject()->SetActive(true);
    const float time = 4;
    currentBg = next;
    // Tweens left from an earlier change would fight the new fades over the same alpha, so they
    // are cancelled first.
    Tween::Cancel(cur->gameObject());
    Tween::Cancel(nxt->gameObject());
    Tween::Alpha(cur, 0, time);
    nxt->color.a = 0;
    Tween::Alpha(nxt, 1, time);
    const size_t nc = colors.size();
    const size_t ns = colorSub.size();
    float t = 0;
    while (t < time) {
        t += Time::deltaTime;
        if (nc) {
            // The modulo lets the palette be shorter than the background list: with 3 colours,
            // background 4 takes colour 1.
            Color c = Color::Lerp(colors[current % nc], colors[next % nc], t);
            for (Block& b : blockList)
                if (b.obj->transform.Position().z > burnPosition) b.SetColor(c);
            Color cc = themeId == 7 ? c : Color::Lerp(c, Color::black(), 0.3f);
            for (Block& b : cloneList) b.SetColor(cc);
        }
        if (ns) {
            Color cs = Color::Lerp(colorSub[current % ns], colorSub[next % ns], t);
            if (coloryImage) coloryImage->color = cs;
            for (SpriteRenderer* sr : colorySprites) sr->color = cs;
        }
        co_await Wait::NextFrame();
    }
    // SwitchBackGround takes the first active image as the current one, so the old image must be
    // switched off once the fade is over.
    cur->gameObject()->SetActive(false);
    onTransition = false;
}

} // namespace pj
