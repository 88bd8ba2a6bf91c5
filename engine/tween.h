// Tweens: timed moves (world, local, anchored), scales, alpha fades and value callbacks,
// advanced once per frame after LateUpdate on scaled time (or unscaled, for pause menus).
//   Tween::MoveAnchored(panel, {0, -200}, 0.3f).SetEase(Ease::OutBack).SetIgnoreTimeScale(true);
//   Tween::Alpha(image, 0, 4).OnComplete([] { ... });
// A tween dies with its target object. Starting a tween of the same kind on the same target
// does not cancel the old one: call Tween::Cancel(obj) first when they would fight.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/animation_curve.h"
#include "engine/vector.h"

namespace pj {

class GameObject;
class RectTransform;
class Graphic;
class CanvasGroup;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic
};
// The eased fraction for t in [0, 1] (0 -> 0, 1 -> 1).
float EaseValue(Ease ease, float t);

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint32_t id) : id_(id) {}
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetEase(const AnimationCurve& curve); // curve over [0, 1]
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetIgnoreTimeScale(bool unscaled = true);
    TweenHandle& SetLoops(int count, bool pingPong = false); // -1 = forever
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void(float)> fn); // eased fraction
    bool IsActive() const;
    void Cancel();
    uint32_t id() const { return id_; }

private:
    uint32_t id_ = 0;
};

class Tween {
public:
    static TweenHandle Move(GameObject* obj, Vector3 worldTo, float duration);
    static TweenHandle MoveLocal(GameObject* obj, Vector3 localTo, float duration);
    static TweenHandle MoveAnchored(RectTransform* rect, Vector2 to, float duration);
    static TweenHandle Scale(GameObject* obj, Vector3 localScaleTo, float duration);
    // Fades color.a of one graphic, or the alpha of a CanvasGroup.
    static TweenHandle Alpha(Graphic* graphic, float to, float duration);
    static TweenHandle Alpha(CanvasGroup* group, float to, float duration);
    // Calls onValue(from..to) each frame; bound to owner's lifetime (owner may be null: lives
    // until done or cancelled).
    static TweenHandle Value(GameObject* owner, float from, float to, float duration, std::function<void(float)> onValue);
    // Calls fn once after `seconds` (a delayed call).
    static TweenHandle DelayedCall(GameObject* owner, float seconds, std::function<void()> fn);

    static void Cancel(GameObject* obj, bool callComplete = false); // every tween on obj
    static bool IsTweening(const GameObject* obj);
    static int ActiveCount();
};

} // namespace pj
