// AnimationCurve, Gradient and tweens: values at keys and between them, clamping, scaled vs
// unscaled tweens, completion and lifetime with the target.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation_curve.h"
#include "engine/gradient.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

TEST(AnimationCurve, HermiteSegmentsMatchTheCubicAndClampOutside) {
    struct Case {
        AnimationCurve curve;
        float t;
        float expected;
    };
    // Hermite with v0=0, v1=1, m0=m1=0 at s=0.25: 3s^2 - 2s^3 = 0.15625.
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Rises from 2 at time 0 to 6 at time 2, a slope of 2, so time 1 gives 4 and time 0.5 gives 3.
    // Time 5 is past the last key and holds 6.
    AnimationCurve lin = AnimationCurve::Linear(0, 2, 2, 6);
    // Tangent 2 at both ends over [0,1] from 0 to 1: h10*2 + h01 + h11*2 at s=0.5 = 0.25+0.5-0.25.
    AnimationCurve sloped({{0, 0, 2, 2}, {1, 1, 2, 2}});
    // An infinite tangent turns the segment into a step: the left key's 3 holds right up to the
    // next key, still 3 at 0.99, and 7 begins exactly at time 1. Fed into the cubic, the infinity
    // would give no usable number.
    AnimationCurve stepped({{0, 3, 0, INFINITY}, {1, 7, INFINITY, 0}});
    // Flat tangents on three keys test the choice of segment. Time 0.5 lies on the shared key and
    // must give exactly its 1. Time 0.75 is s = 0.5 of the second segment, halfway from 1 down to
    // 0.
    AnimationCurve three({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    // The second sloped row spells out the basis terms at s = 0.25: 0.28125 + 0.15625 - 0.09375 =
    // 0.34375. The last row fixes the result of a curve without keys at 0.
    const Case cases[] = {
        {ease, 0.25f, 0.15625f},
        {ease, -1, 0},
        {ease, 2, 1},
        {ease, 1, 1},
        {lin, 1, 4},
        {lin, 0.5f, 3},
        {lin, 5, 6},
        {sloped, 0.5f, 0.5f},
        {sloped, 0.25f, 0.25f * 2 * 0.5625f + 0.15625f - 2 * 0.046875f},
        {stepped, 0.99f, 3},
        {stepped, 1, 7},
        {three, 0.5f, 1},
        {three, 0.75f, 0.5f},
        {AnimationCurve(), 0.5f, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].curve.Evaluate(cases[i].t), cases[i].expected, 1e-5) << "case " << i;
    EXPECT_FLOAT_EQ(ease.Evaluate(NAN), 0) << "NaN input holds the first key instead of spreading";
}

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
    AnimationCurve c;
    // The keys go in as 1, 0, 0.5, so both a front and a middle insertion are needed. Checking the
    // two ends is enough, because with three keys 0.5 can then only be in the middle.
    c.AddKey({1, 10});
    c.AddKey({0, 0});
    c.AddKey({0.5f, 5});
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys[0].time, 0);
    EXPECT_EQ(c.keys[2].time, 1);
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{0, 0}, {1, 1}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-6);
    EXPECT_NEAR(mid.b, 0.5f, 1e-6);
    EXPECT_NEAR(mid.a, 0.5f, 1e-6);
    EXPECT_NEAR(g.Evaluate(0.75f).a, 0.75f, 1e-6);
    // Alpha stays 1 up to 0.5 and then falls to 0 at 1, so 0.75 is halfway down and gives 0.5. The
    // single colour key serves the whole range.
    Gradient late({{Color::white(), 0}}, {{1, 0}, {1, 0.5f}, {0, 1}});
    EXPECT_NEAR(late.Evaluate(0.75f).a, 0.5f, 1e-6) << "three alpha keys";
    EXPECT_NEAR(late.Evaluate(0.25f).a, 1, 1e-6);
    // Outside the keys both tracks hold their end values: red with alpha 0 before the start, blue
    // with alpha 1 after the end.
    EXPECT_EQ(g.Evaluate(-1), (Color{1, 0, 0, 0}));
    EXPECT_EQ(g.Evaluate(2), (Color{0, 0, 1, 1}));
    // The keys are given last one first. Read in time order, 0.25 is a quarter of the way from red
    // to blue, which leaves 0.75 red.
    Gradient unsorted({{Color(0, 0, 1), 1}, {Color(1, 0, 0), 0}}, {});
    EXPECT_NEAR(unsorted.Evaluate(0.25f).r, 0.75f, 1e-6);
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white());
    // Fixed mode does not blend: at 0.6 the key at 0 still holds, so red is 1, where blending
    // would give 0.4.
    g.mode = GradientMode::Fixed;
    EXPECT_EQ(g.Evaluate(0.6f).r, 1.0f);
}

TEST(Tween, MoveFollowsTheEaseAndCompletesOnScaledTime) {
    HeadlessBackend hb;
    GameObject* go = GameObject::Create("G");
    bool done = false;
    Tween::MoveLocal(go, {10, 0, 0}, 1.0f).SetEase(Ease::InQuad).OnComplete([&] { done = true; });
    // Half of the one second gives 0.5 squared = 0.25 under InQuad, so x is 2.5 of 10.
    hb.StepFor(0.5);
    EXPECT_NEAR(go->transform.localPosition.x, 2.5f, 1e-3);
    Time::timeScale = 0;
    hb.StepFor(1);
    EXPECT_NEAR(go->transform.localPosition.x, 2.5f, 1e-3) << "scaled tweens hold while paused";
    EXPECT_FALSE(done);
    Time::timeScale = 1;
    // Slightly more than the remaining half second, so that rounding in the summed frame times
    // cannot leave the tween one frame short. The end value is then met exactly, not just
    // approached.
    hb.StepFor(0.51);
    EXPECT_FLOAT_EQ(go->transform.localPosition.x, 10);
    EXPECT_TRUE(done);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(Tween, UnscaledAlphaCrossFadeRunsWhilePaused) {
    HeadlessBackend hb;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* a = GameObject::Create("A", &canvas->transform)->AddComponent<Image>();
    auto* b = GameObject::Create("B", &canvas->transform)->AddComponent<Image>();
    b->color.a = 0;
    Time::timeScale = 0;
    // Each tween starts from the alpha its image has now and runs linearly as no ease is set.
    // After 1 of 4 seconds a is at 0.75 and b at 0.25, and since both advance by the same time
    // their sum stays 1.
    Tween::Alpha(a, 0, 4).SetIgnoreTimeScale();
    Tween::Alpha(b, 1, 4).SetIgnoreTimeScale();
    hb.StepFor(1);
    EXPECT_NEAR(a->color.a, 0.75f, 1e-3);
    EXPECT_NEAR(b->color.a, 0.25f, 1e-3);
    EXPECT_NEAR(a->color.a + b->color.a, 1, 1e-5);
    hb.StepFor(3.1);
    EXPECT_EQ(a->color.a, 0);
    EXPECT_EQ(b->color.a, 1);
}

TEST(Tween, AnchoredMoveDelayLoopsAndDeathWithTarget) {
    HeadlessBackend hb;
    GameObject* panel = GameObject::Create("Panel");
    auto* rt = panel->AddComponent<RectTransform>();
    rt->anchoredPosition = {0, -200};
    TweenHandle h = Tween::MoveAnchored(rt, {0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::OutBack);
    // This uses up the delay only. The 0.25 s after it is half of the 0.5 s move, so the tween is
    // under way but unfinished when its target is destroyed.
    hb.StepFor(0.5);
    EXPECT_NEAR(rt->anchoredPosition.y, -200, 0.05f) << "nothing moves during the delay";
    hb.StepFor(0.25);
    EXPECT_GT(rt->anchoredPosition.y, -200);
    EXPECT_TRUE(h.IsActive());
    Destroy(panel);
    // Destroy takes effect at the end of a frame, so one step is needed before the handle can
    // report the tween gone.
    hb.Step();
    EXPECT_FALSE(h.IsActive()) << "a tween dies with its target";

    int values = 0;
    float last = -1;
    GameObject* owner = GameObject::Create("Owner");
    Tween::Value(owner, 0, 1, 0.25f, [&](float v) {
        ++values;
        last = v;
    }).SetLoops(2, true);
    hb.StepFor(0.25);
    EXPECT_NEAR(last, 1, 1e-5);
    hb.StepFor(0.26);
    EXPECT_NEAR(last, 0, 1e-5) << "ping-pong comes back";
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_GT(values, 20);

    bool fired = false;
    Tween::DelayedCall(owner, 0.1f, [&] { fired = true; });
    // Cancelling by owner also drops a pending delayed call. The 0.2 s that follow are twice its
    // delay, so a surviving call would have fired.
    Tween::Cancel(owner);
    hb.StepFor(0.2);
    EXPECT_FALSE(fired);
}

TEST(Tween, EasesStartAtZeroAndEndAtOne) {
    // Walks the enum by number from 0 to OutElastic, so an ease placed after OutElastic would not
    // be checked here.
    for (int e = 0; e <= static_cast<int>(Ease::OutElastic); ++e) {
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0), 0, 1e-5) << e;
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1), 1, 1e-5) << e;
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f) << "OutBack overshoots";
}
