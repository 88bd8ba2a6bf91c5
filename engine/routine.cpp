// Routine scheduler: records in start order, resumed once per frame when their wait is over.
// Frames are destroyed only while not executing (a routine may stop or deactivate its own
// object; it then runs to its next co_await and is never resumed again).
#include "engine/routine.h"

#include <string>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/misuse.h"

namespace pj {

// Runs coroutines through records that each own one outermost frame. StartRoutine takes the frame
// from the Routine and runs its first segment at once; an awaited Wait object then writes its
// condition into the promise. RunRoutines follows the child links to the innermost routine, tests
// that condition with Ready and resumes it. Stopping only sets a flag on the record, and
// CompactRoutines later destroys the frames that are cancelled or finished.
void Routine::Reset() {
    if (h_) {
        h_.destroy();
        h_ = {};
    }
}

namespace detail {

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    RoutinePromise& p = h.promise();
    p.done = true;
    if (p.parent) {
        auto parent = p.parent;
        // The link is cleared so that RunRoutines stops descending into the finished child.
        // Returning the parent's handle resumes it at once, in the same pass; the child's frame
        // stays suspended until the awaiter in the parent's frame is destroyed.
        parent.promise().child = {};
        p.parent = {};
        return parent;
    }
    return std::noop_coroutine();
}

// Returning normally leads on to the final suspension, so a nested routine that failed looks
// finished and its parent carries on.
void RoutinePromise::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

} // namespace detail

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(std::coroutine_handle<detail::RoutinePromise> parent) {
    auto ch = child.h_;
    // Both links are borrowed handles. The awaiter, which lives in the parent's frame, keeps
    // ownership, so destroying the outermost frame also destroys the nested ones.
    parent.promise().child = ch;
    ch.promise().parent = parent;
    return ch; // the nested routine runs at once up to its first suspension
}

namespace Wait {

void Seconds::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    h.promise().wait = {detail::WaitState::Kind::ScaledUntil, Time::timeAsDouble + seconds, Time::frameCount, nullptr, nullptr};
}

void Realtime::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    h.promise().wait = {detail::WaitState::Kind::RealUntil, Time::unscaledTimeAsDouble + seconds, Time::frameCount, nullptr,
                        nullptr};
}

void NextFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    h.promise().wait = {detail::WaitState::Kind::NextFrame, 0, Time::frameCount, nullptr, nullptr};
}

} // namespace Wait

namespace {

// Slack for accumulated frame times (30 x 1/60 may sum to 0.4999999999).
constexpr double kTimeSlack = 1e-9;

bool Ready(const detail::WaitState& w) {
    using K = detail::WaitState::Kind;
    switch (w.kind) {
        case K::None: return true;
        case K::NextFrame: return Time::frameCount > w.frame;
        case K::ScaledUntil: return Time::frameCount > w.frame && Time::timeAsDouble + kTimeSlack >= w.until;
        case K::RealUntil: return Time::frameCount > w.frame && Time::unscaledTimeAsDouble + kTimeSlack >= w.until;
        case K::Poll: return w.poll(w.obj);
        case K::Child: return false;
    }
    return true;
}

} // namespace

RoutineHandle EngineState::StartRoutine(Component* owner, Routine routine) {
    if (!routine.IsValid()) return {};
    PJ_CHECK_MISUSE(owner && owner->gameObject() && !owner->IsDestroying() && owner->gameObject()->IsActiveInHierarchy(),
                    "StartRoutine refused: the component's object is inactive or being destroyed (" +
                        (owner && owner->gameObject() ? owner->gameObject()->name : std::string("?")) +
                        "); start routines from OnEnable or later, on an active object",
                    {});
    RoutineRecord rec;
    rec.id = nextRoutineId++;
    // Id 0 means a refused start, so the counter skips it when it wraps.
    if (nextRoutineId == 0) nextRoutineId = 1;
    rec.owner = owner;
    // Until this point the argument owns the frame, so a refused start destroys it without running
    // it.
    rec.handle = routine.Release();
    routines.push_back(rec);
    size_t index = routines.size() - 1;
    // While this is set, CompactRoutines leaves the frame alone even if the routine cancels
    // itself.
    routines[index].running = true;
    routines[index].handle.resume();
    RoutineRecord& r = routines[index]; // the vector may have grown during the first segment
    r.running = false;
    if (r.handle.promise().done) {
        r.finished = true;
        routinesDirty = true;
    }
    return {r.id};
}

void EngineState::StopRoutine(RoutineHandle h) {
    if (!h) return;
    for (auto& r : routines)
        if (r.id == h.id) {
            r.cancelled = true;
            routinesDirty = true;
        }
}

void EngineState::StopRoutinesOf(Component* c) {
    for (auto& r : routines)
        if (r.owner == c && !r.cancelled) {
            r.cancelled = true;
            routinesDirty = true;
        }
}

void EngineState::RunRoutines() {
    // Routines started during this pass are appended beyond n. Their first segment has already
    // run, so they are first polled in the next pass.
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines[i].cancelled || routines[i].finished) continue;
        auto leaf = routines[i].handle;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (!Ready(leaf.promise().wait)) continue;
        // Cleared before resuming, because the resumed code may write its next wait into this same
        // promise.
        leaf.promise().wait = {};
        routines[i].running = true;
        leaf.resume();
        RoutineRecord& r = routines[i];
        r.running = false;
        if (r.handle.promise().done) {
            r.finished = true;
            routinesDirty = true;
        }
    }
    CompactRoutines();
}

void EngineState::CompactRoutines() {
    if (!routinesDirty) return;
    routinesDirty = false;
    // Survivors slide down in order, which preserves start order: if the second of three records
    // is finished, the third moves from index 2 to 1 and the size becomes 2.
    size_t w = 0;
    for (size_t i = 0; i < routines.size(); ++i) {
        RoutineRecord& r = routines[i];
        if ((r.cancelled || r.finished) && !r.running) {
            r.handle.destroy();
            continue;
        }
        if (r.cancelled || r.finished) routinesDirty = true; // still running: retry later
        if (w != i) routines[w] = r;
        ++w;
    }
    routines.resize(w);
}

void EngineState::DestroyAllRoutines() {
    // Ignores the running flag, so it must not be called from inside a routine: destroying a frame
    // that is executing is undefined behaviour.
    for (auto& r : routines) r.handle.destroy();
    routines.clear();
}

} // namespace pj
