// Animator state machine: one current state, advanced by scaled time; triggers are consumed
// by the first matching transition at the next tick.
#include "engine/render/animator.h"

#include <string>

#include "engine/misuse.h"

namespace pj {

namespace {
const std::string kNone;
}

// The first state becomes current without going through Enter, so its apply does not run here;
// Tick poses it later if its length is above zero.
void Animator::AddState(AnimatorState state) {
    states_.push_back(std::move(state));
    if (current_ < 0) current_ = 0;
}

void Animator::AddTransition(AnimatorTransition t) { transitions_.push_back(std::move(t)); }

// Names are not checked for duplicates when added; the earliest match wins.
int Animator::Find(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index must be valid, as it is used unchecked. The pose is applied at once, so the object
// does not wait for the next Tick.
void Animator::Enter(int index, float nt) {
    current_ = index;
    normalizedTime_ = nt;
    auto& st = states_[static_cast<size_t>(index)];
    if (st.apply && gameObject()) st.apply(*gameObject(), normalizedTime_);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    (void)layer;
    int i = Find(state);
    PJ_CHECK_MISUSE(i >= 0, "Animator.Play: no state '" + std::string(state) + "' on '" +
                                (gameObject() ? gameObject()->name : "") + "'; add the state to the animator first");
    // This runs even when the state is already current, which is how a repeated Play restarts it.
    Enter(i, normalizedTime);
}

// A trigger is held at most once, so setting it twice before a Tick causes one transition. It
// stays pending until a transition uses it or ResetTrigger removes it.
void Animator::SetTrigger(std::string_view trigger) {
    for (auto& t : pendingTriggers_)
        if (t == trigger) return;
    pendingTriggers_.emplace_back(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
    std::erase_if(pendingTriggers_, [&](const std::string& t) { return t == trigger; });
}

const std::string& Animator::currentState() const { return current_ >= 0 ? states_[static_cast<size_t>(current_)].name : kNone; }

void Animator::OnEnable() {
    // Re-entering the default state on enable, as a freshly shown object starts its idle pose.
    if (!states_.empty() && current_ < 0) Enter(0, 0);
}

void Animator::Tick(float dt) {
    if (current_ < 0) return;
    if (!pendingTriggers_.empty()) {
        // Triggers are tried in the order they were set, and at most one transition happens per
        // tick. Triggers with no match now stay queued for later states.
        for (size_t ti = 0; ti < pendingTriggers_.size(); ++ti) {
            bool used = false;
            for (auto& tr : transitions_) {
                if (tr.trigger != pendingTriggers_[ti]) continue;
                if (!tr.fromState.empty() && tr.fromState != currentState()) continue;
                int to = Find(tr.toState);
                // An unknown target does not use up the trigger; later transitions may still match
                // it.
                if (to < 0) continue;
                Enter(to, 0);
                used = true;
                break;
            }
            if (used) {
                pendingTriggers_.erase(pendingTriggers_.begin() + static_cast<long>(ti));
                break;
            }
        }
    }
    // Looked up after the triggers, so a state just entered also advances by this tick's dt.
    auto& st = states_[static_cast<size_t>(current_)];
    // Such a state has no timeline to divide by; it keeps the pose Enter gave it.
    if (st.length <= 0) return;
    float before = normalizedTime_;
    // With dt 0.1, speed 1 and length 0.4, this adds 0.25.
    normalizedTime_ += dt * speed / st.length;
    if (normalizedTime_ >= 1) {
        if (st.loop) {
            // Drops all whole loops at once, so a long frame reaching 2.3 continues at 0.3.
            normalizedTime_ -= static_cast<float>(static_cast<int>(normalizedTime_));
        } else if (!st.next.empty() && Find(st.next) >= 0) {
            // Time left over past the end is dropped; the next state starts at 0.
            Enter(Find(st.next), 0);
            return;
        } else {
            normalizedTime_ = 1;
            // The end pose is applied once at exactly 1, then later ticks leave the object alone.
            if (before >= 1) return; // already posed at the end
        }
    }
    if (st.apply && gameObject()) st.apply(*gameObject(), normalizedTime_);
}

} // namespace pj
