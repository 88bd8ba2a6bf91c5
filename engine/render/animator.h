// Animator: named states with a length and an apply function that poses the object for a
// normalized time (0..1), plus triggers that switch states. Enough for one-shot flashes:
//   anim->AddState({"FadeInOut", 0.4f, false, [](GameObject& o, float t) { ... }});
//   anim->Play("FadeInOut", -1, 0);   // restart from the beginning
// Advanced on scaled time after LateUpdate. No blending, layers are ignored.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace pj {

struct AnimatorState {
    std::string name;
    float length = 1; // seconds
    bool loop = false;
    std::function<void(GameObject&, float normalizedTime)> apply; // may be empty
    std::string next; // state to enter when a non-looping state ends ("" = stay at its end)
};

struct AnimatorTransition {
    std::string trigger;
    std::string toState;
    std::string fromState; // "" = from any state
};

class Animator : public Component {
public:
    float speed = 1;

    void AddState(AnimatorState state); // the first added is the default state
    void AddTransition(AnimatorTransition t);
    // Enters a state at normalizedTime (layer accepted for familiarity, ignored). Unknown: logged.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    // Advances by dt; the engine calls this once per frame with Time::deltaTime.
    void Tick(float dt);

    const std::string& currentState() const;
    float normalizedTime() const { return normalizedTime_; }
    bool IsInState(std::string_view name) const { return currentState() == name; }

    void OnEnable() override;

private:
    int Find(std::string_view name) const;
    void Enter(int index, float normalizedTime);
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<std::string> pendingTriggers_;
    int current_ = -1;
    float normalizedTime_ = 0;
};

} // namespace pj
