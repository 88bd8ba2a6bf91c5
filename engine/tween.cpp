// Tween pool: records in start order, advanced once per frame after LateUpdate. A record
// whose owner object is gone is dropped silently; OnComplete runs after the last value lands.
#include "engine/tween.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace pj {

// Animates object and UI values over time. The Tween functions append a record through Start and
// return a handle that refers to it by id; the handle's setters look the record up again and do
// nothing once it is done. EngineState::TweenStep takes live records through delay, capture of the
// start value, easing and Apply, then loops or completes them. Finished and cancelled records are
// only flagged done and get erased at the end of the step, so indices hold while callbacks run.
float EaseValue(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    constexpr float PI = Mathf::PI;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InSine: return 1 - std::cos(t * PI / 2);
        case Ease::OutSine: return std::sin(t * PI / 2);
        case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
        case Ease::InBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            // Dips below 0 before rising: t = 0.5 gives about -0.088. OutBack mirrors this and
            // passes 1 on the way, so callers must accept values outside 0..1.
            return c3 * t * t * t - c1 * t * t;
        }
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        case Ease::InOutBack: {
            const float c2 = 1.70158f * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        }
        case Ease::OutBounce: {
            const float n1 = 7.5625f, d1 = 2.75f;
            // Four parabolas joined end to end, each later one shifted to its own low point and
            // lifted. For t = 0.5 the second applies: t becomes about -0.045 and the result is
            // about 0.766.
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
        case Ease::OutElastic: {
            // The formula ends near 1.0005 at t = 1, so the end is returned exactly to make the
            // tween land on its target.
            if (t == 0 || t == 1) return t;
            const float c4 = (2 * PI) / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

namespace {

// Gives null when there is no current engine, so a handle kept past the engine's life finds
// nothing instead of failing.
EngineState* State() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->state() : nullptr;
}

// The pointer leads into the tweens list, so use it at once: starting a tween or the erase in
// TweenStep can move the records.
TweenRecord* FindTween(uint32_t id) {
    EngineState* s = State();
    if (!s || id == 0) return nullptr;
    for (auto& t : s->tweens)
        if (t.id == id && !t.done) return &t;
    return nullptr;
}

TweenHandle Start(TweenKind kind, GameObject* owner, void* target, Vector3 to, float duration) {
    EngineState& s = Engine::Current().state();
    TweenRecord r;
    r.id = s.nextTweenId++;
    r.kind = kind;
    r.owner = Ref<GameObject>(owner);
    // Tells a tween that never had an owner, which runs on its own, from one whose owner has since
    // been destroyed, which TweenStep drops.
    r.hasOwner = owner != nullptr;
    r.target = target;
    r.to = to;
    // Negative durations become 0, which TweenStep treats as finished on the first step after any
    // delay.
    r.duration = duration > 0 ? duration : 0;
    s.tweens.push_back(std::move(r));
    return TweenHandle(s.tweens.back().id);
}

// Dereferences the owner for the transform kinds, so call it only after the owner check in
// TweenStep.
Vector3 Capture(const TweenRecord& r) {
    GameObject* o = r.owner.Get();
    switch (r.kind) {
        case TweenKind::Move: return o->transform.Position();
        case TweenKind::MoveLocal: return o->transform.localPosition;
        case TweenKind::Scale: return o->transform.localScale;
        case TweenKind::MoveAnchored: {
            Vector2 a = static_cast<RectTransform*>(r.target)->anchoredPosition;
            return {a.x, a.y, 0};
        }
        case TweenKind::AlphaGraphic: return {static_cast<Graphic*>(r.target)->color.a, 0, 0};
        case TweenKind::AlphaGroup: return {static_cast<CanvasGroup*>(r.target)->alpha, 0, 0};
        case TweenKind::Value:
        case TweenKind::Delay: return r.from;
    }
    return {};
}

void Apply(TweenRecord& r, float e) {
    // Unclamped so that Back and Elastic easing can overshoot: from 0 to 10 with e = 1.1 gives 11.
    Vector3 v = Vector3::LerpUnclamped(r.from, r.to, e);
    GameObject* o = r.owner.Get();
    switch (r.kind) {
        // Goes through the parent on each step, so the world path holds even if the parent moves
        // meanwhile.
        case TweenKind::Move: o->transform.SetPosition(v); break;
        case TweenKind::MoveLocal: o->transform.localPosition = v; break;
        case TweenKind::Scale: o->transform.localScale = v; break;
        case TweenKind::MoveAnchored: static_cast<RectTransform*>(r.target)->anchoredPosition = {v.x, v.y}; break;
        case TweenKind::AlphaGraphic: static_cast<Graphic*>(r.target)->color.a = v.x; break;
        case TweenKind::AlphaGroup: static_cast<CanvasGroup*>(r.target)->alpha = v.x; break;
        case TweenKind::Value:
            if (r.onValue) r.onValue(v.x);
            break;
        case TweenKind::Delay: break;
    }
    if (r.onUpdate) r.onUpdate(e);
}

} // namespace

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* t = FindTween(id_)) {
        t->ease = ease;
        t->useCurve = false;
    }
    return *this;
}
TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
    if (auto* t = FindTween(id_)) {
        t->curve = curve;
        t->useCurve = true;
    }
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* t = FindTween(id_)) t->delay = seconds;
    return *this;
}
TweenHandle& TweenHandle::SetIgnoreTimeScale(bool unscaled) {
    if (auto* t = FindTween(id_)) t->unscaled = unscaled;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int count, bool pingPong) {
    if (auto* t = FindTween(id_)) {
        // The count is the total number of plays, so 0 is raised to 1; a negative count repeats
        // without end. With pingPong, 2 means there and back once.
        t->loops = count == 0 ? 1 : count;
        t->pingPong = pingPong;
    }
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto* t = FindTween(id_)) t->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> fn) {
    if (auto* t = FindTween(id_)) t->onUpdate = std::move(fn);
    return *this;
}
bool TweenHandle::IsActive() const { return FindTween(id_) != nullptr; }
void TweenHandle::Cancel() {
    // Flags the record without running its OnComplete. Erasing it here would shift the indices of
    // a TweenStep that may be in progress.
    if (auto* t = FindTween(id_)) t->done = true;
}

TweenHandle Tween::Move(GameObject* obj, Vector3 worldTo, float duration) {
    if (!obj) return {};
    return Start(TweenKind::Move, obj, nullptr, worldTo, duration);
}
TweenHandle Tween::MoveLocal(GameObject* obj, Vector3 localTo, float duration) {
    if (!obj) return {};
    return Start(TweenKind::MoveLocal, obj, nullptr, localTo, duration);
}
TweenHandle Tween::MoveAnchored(RectTransform* rect, Vector2 to, float duration) {
    if (!rect) return {};
    return Start(TweenKind::MoveAnchored, rect->gameObject(), rect, {to.x, to.y, 0}, duration);
}
TweenHandle Tween::Scale(GameObject* obj, Vector3 to, float duration) {
    if (!obj) return {};
    return Start(TweenKind::Scale, obj, nullptr, to, duration);
}
TweenHandle Tween::Alpha(Graphic* g, float to, float duration) {
    if (!g) return {};
    return Start(TweenKind::AlphaGraphic, g->gameObject(), g, {to, 0, 0}, duration);
}
TweenHandle Tween::Alpha(CanvasGroup* g, float to, float duration) {
    if (!g) return {};
    return Start(TweenKind::AlphaGroup, g->gameObject(), g, {to, 0, 0}, duration);
}
TweenHandle Tween::Value(GameObject* owner, float from, float to, float duration, std::function<void(float)> onValue) {
    TweenHandle h = Start(TweenKind::Value, owner, nullptr, {to, 0, 0}, duration);
    if (auto* t = FindTween(h.id())) {
        t->from = {from, 0, 0};
        // The start value is given by the caller, so TweenStep must not replace it through
        // Capture.
        t->fromCaptured = true;
        t->onValue = std::move(onValue);
    }
    return h;
}
// A tween that animates nothing: the wait is its duration and fn sits in the OnComplete slot, so
// calling OnComplete on the returned handle replaces fn.
TweenHandle Tween::DelayedCall(GameObject* owner, float seconds, std::function<void()> fn) {
    TweenHandle h = Start(TweenKind::Delay, owner, nullptr, {}, seconds);
    if (auto* t = FindTween(h.id())) {
        t->fromCaptured = true;
        t->onComplete = std::move(fn);
    }
    return h;
}

void Tween::Cancel(GameObject* obj, bool callComplete) {
    EngineState* s = State();
    if (!s || !obj) return;
    for (size_t i = 0; i < s->tweens.size(); ++i) {
        TweenRecord& t = s->tweens[i];
        if (t.done || !t.hasOwner || t.owner.Get() != obj) continue;
        t.done = true;
        if (callComplete && t.onComplete) {
            // Moved out first because fn may start tweens, which can relocate the record that held
            // it.
            auto fn = std::move(t.onComplete);
            fn();
        }
    }
}

bool Tween::IsTweening(const GameObject* obj) {
    EngineState* s = State();
    if (!s) return false;
    for (auto& t : s->tweens)
        if (!t.done && t.hasOwner && t.owner.Get() == obj) return true;
    return false;
}

int Tween::ActiveCount() {
    EngineState* s = State();
    if (!s) return 0;
    int n = 0;
    for (auto& t : s->tweens) n += !t.done;
    return n;
}

void EngineState::TweenStep(float dt, float udt) {
    // The count is fixed up front, so tweens started by callbacks get their first step in the next
    // frame.
    size_t n = tweens.size();
    for (size_t i = 0; i < n; ++i) {
        if (tweens[i].done) continue;
        if (tweens[i].hasOwner && !tweens[i].owner.IsValid()) {
            tweens[i].done = true;
            continue;
        }
        float step = tweens[i].unscaled ? udt : dt;
        if (tweens[i].delay > 0) {
            tweens[i].delay -= step;
            if (tweens[i].delay > 0) continue;
            // Time left over after the delay goes into the animation: delay 0.1 with a step of
            // 0.25 leaves -0.15, so the tween advances 0.15 in this frame.
            step = -tweens[i].delay;
            tweens[i].delay = 0;
        }
        // Captured when the delay has run out, not when the tween is created, so a delayed tween
        // starts from wherever the object is by then.
        if (!tweens[i].fromCaptured) {
            tweens[i].from = Capture(tweens[i]);
            tweens[i].fromCaptured = true;
        }
        tweens[i].elapsed += step;
        TweenRecord& r = tweens[i];
        float frac = r.duration > 0 ? Mathf::Clamp01(r.elapsed / r.duration) : 1.0f;
        // On the way back the ease is played backwards in time: a quarter into the return it is
        // evaluated at 0.75.
        float shaped = r.reversed ? 1 - frac : frac;
        float e = r.useCurve ? r.curve.Evaluate(shaped) : EaseValue(r.ease, shaped);
        try {
            // Runs even when the step is 0, so a paused tween past its delay keeps writing its
            // value and overrides other changes to it.
            Apply(r, e);
        } catch (const std::exception& ex) {
            Log::Error(std::string("Tween update failed: ") + ex.what());
            tweens[i].done = true;
            continue;
        }
        TweenRecord& rr = tweens[i]; // callbacks may have started tweens
        if (frac < 1) continue;
        if (rr.loops < 0 || rr.loops > 1) {
            // With loops 3, the first two finishes lower it to 2 and 1 and the third completes.
            // Negative counts stay as they are. Only one play can finish per frame, so a
            // zero-duration loop cannot spin here.
            if (rr.loops > 1) --rr.loops;
            rr.elapsed = 0;
            if (rr.pingPong) rr.reversed = !rr.reversed;
            continue;
        }
        // Set before the callback, so inside OnComplete this tween already counts as inactive.
        rr.done = true;
        if (rr.onComplete) {
            auto fn = std::move(rr.onComplete);
            try {
                fn();
            } catch (const std::exception& ex) {
                Log::Error(std::string("Tween OnComplete failed: ") + ex.what());
            }
        }
    }
    std::erase_if(tweens, [](const TweenRecord& t) { return t.done; });
}

} // namespace pj
