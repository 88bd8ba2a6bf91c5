// Routines: scaled and unscaled waits under time scale 0 and 1, polling awaitables, nesting,
// and stopping with the component or object.
#include <gtest/gtest.h>

#include <memory>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

namespace {

// Something awaitable the way a web request is: any type with IsDone().
struct FakeRequest {
    // Set by hand from the test. Nothing signals the change, so a waiting routine sees it only
    // when IsDone() is next polled during a frame.
    bool done = false;
    bool IsDone() const { return done; }
};

// The routines report through events, so a test can compare both how far a routine got and the
// order in which things happened.
class Host : public Component {
public:
    std::vector<std::string> events;
    // Stays -1 until a timed wait ends, so a wait that never resumed cannot be mistaken for one
    // that ended in a real frame.
    int frameAtResume = -1;

    Routine WaitScaled(float s) {
        events.push_back("begin");
        co_await Wait::Seconds(s);
        // Read straight after the wait, so it holds the very frame in which the routine was
        // resumed.
        frameAtResume = Time::frameCount;
        events.push_back("scaled");
    }
    Routine WaitReal(float s) {
        co_await Wait::Realtime(s);
        frameAtResume = Time::frameCount;
        events.push_back("real");
    }
    Routine Steps(int n) {
        for (int i = 0; i < n; ++i) {
            // Recorded before the wait, so step0 appears inside StartRoutine and each later frame
            // adds one more: after 2 frames there are 3 events.
            events.push_back("step" + std::to_string(i));
            co_await Wait::NextFrame();
        }
    }
    // The coroutine frame keeps only the reference, so the caller's request must outlive the
    // routine.
    Routine AwaitRef(FakeRequest& r) {
        co_await r;
        events.push_back("ref");
    }
    // Taken by value on purpose: the parameter lives in the coroutine frame and shares ownership
    // until that frame is freed.
    Routine AwaitShared(std::shared_ptr<FakeRequest> r) {
        co_await r;
        events.push_back("shared");
    }
    Routine Child() {
        events.push_back("child-in");
        co_await Wait::NextFrame();
        events.push_back("child-out");
    }
    Routine Parent() {
        events.push_back("parent-in");
        co_await Child();
        events.push_back("parent-out");
    }
    Routine Throws() {
        // Waiting first means the exception is thrown while the engine steps a frame, not inside
        // the StartRoutine call in the test.
        co_await Wait::NextFrame();
        throw std::runtime_error("routine failure");
    }
};

Host* MakeHost() { return GameObject::Create("Host")->AddComponent<Host>(); }

} // namespace

TEST(Routine, ScaledWaitEndsAfterItsSecondsAndNeverUnderTimeScaleZero) {
    struct Case {
        float timeScale;
        bool ends;
    };
    for (Case c : {Case{1, true}, Case{0, false}}) {
        // A new backend for each case keeps objects apart, and the check against frame 30 relies
        // on the frame count starting afresh with it.
        HeadlessBackend hb;
        Host* h = MakeHost();
        Time::timeScale = c.timeScale;
        h->StartRoutine(h->WaitScaled(0.5f));
        EXPECT_EQ(h->events, std::vector<std::string>{"begin"}) << "runs at once to the first co_await";
        // 29 frames at 60 fps are about 0.483 s, one frame short of the 0.5 s wait, so the routine
        // must still be suspended.
        hb.StepFrames(29);
        EXPECT_EQ(h->events.size(), 1u);
        hb.StepFor(2.0);
        // One check serves both cases: two events are required at scale 1 and ruled out at scale
        // 0, however long the frames run.
        EXPECT_EQ(h->events.size() == 2u, c.ends) << "timeScale " << c.timeScale;
        if (c.ends) {
            EXPECT_EQ(h->frameAtResume, 30) << "0.5 s at 60 fps resumes in frame 30";
        }
    }
}

TEST(Routine, RealtimeWaitRunsWhilePausedAndHalfSpeedDoublesScaledWaits) {
    HeadlessBackend hb;
    Host* h = MakeHost();
    Time::timeScale = 0;
    h->StartRoutine(h->WaitReal(0.25f));
    // 0.3 s is 18 frames, enough to pass the end of the wait at 0.25 * 60 = frame 15.
    hb.StepFor(0.3);
    EXPECT_EQ(h->events, std::vector<std::string>{"real"});
    EXPECT_EQ(h->frameAtResume, 15);

    Time::timeScale = 0.5f;
    h->events.clear();
    // Frames have already gone by in this test, so the second wait is measured as a difference and
    // not as an absolute frame number.
    int start = Time::frameCount;
    h->StartRoutine(h->WaitScaled(0.5f));
    hb.StepFor(3);
    EXPECT_EQ(h->frameAtResume - start, 60) << "0.5 scaled seconds at half speed take one real second";
}

TEST(Routine, NextFrameResumesOncePerFrameAfterUpdate) {
    HeadlessBackend hb;
    // A local struct cannot use the test's local variables, so it reaches the shared list through
    // a pointer, which must be set before the first frame calls Update.
    struct Order : Component {
        std::vector<std::string>* out = nullptr;
        void Update() override { out->push_back("update"); }
        void LateUpdate() override { out->push_back("late"); }
        Routine Loop() {
            for (;;) {
                co_await Wait::NextFrame();
                out->push_back("routine");
            }
        }
    };
    std::vector<std::string> out;
    auto* o = GameObject::Create("O")->AddComponent<Order>();
    o->out = &out;
    // Started outside a frame, the loop only runs up to its first wait, so the list is still empty
    // when stepping begins.
    o->StartRoutine(o->Loop());
    hb.StepFrames(2);
    EXPECT_EQ(out, (std::vector<std::string>{"update", "routine", "late", "update", "routine", "late"}));
}

TEST(Routine, AwaitsAnyObjectWithIsDoneByReferenceOrSharedPointer) {
    HeadlessBackend hb;
    Host* h = MakeHost();
    FakeRequest req;
    auto shared = std::make_shared<FakeRequest>();
    h->StartRoutine(h->AwaitRef(req));
    h->StartRoutine(h->AwaitShared(shared));
    std::weak_ptr<FakeRequest> weak = shared;
    // From here the routine's own copy is the only owner, so the weak pointer shows exactly how
    // long the coroutine frame lives.
    shared.reset();
    EXPECT_FALSE(weak.expired()) << "the awaiting routine keeps the shared object alive";
    hb.StepFrames(3);
    EXPECT_TRUE(h->events.empty());
    req.done = true;
    // The temporary from lock() dies at the end of this statement, so it does not prolong the
    // object's life.
    weak.lock()->done = true;
    hb.Step();
    EXPECT_EQ(h->events, (std::vector<std::string>{"ref", "shared"}));
    hb.Step();
    EXPECT_TRUE(weak.expired()) << "a finished routine frees its frame";

    bool ready = false;
    struct U : Component {
        bool* ready = nullptr;
        bool done = false;
        Routine R() {
            // The condition is polled again on later frames and reads through this, so the
            // component has to outlive the wait.
            co_await Wait::Until([this] { return *ready; });
            done = true;
        }
    };
    auto* u = GameObject::Create("U")->AddComponent<U>();
    u->ready = &ready;
    u->StartRoutine(u->R());
    hb.StepFrames(2);
    EXPECT_FALSE(u->done);
    ready = true;
    hb.Step();
    EXPECT_TRUE(u->done);
}

TEST(Routine, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    HeadlessBackend hb;
    Host* h = MakeHost();
    h->StartRoutine(h->Parent());
    // Starting the parent runs straight into the child, down to the child's first wait, with no
    // frame in between.
    EXPECT_EQ(h->events, (std::vector<std::string>{"parent-in", "child-in"}));
    // One frame is enough for both: the child resumes and ends, and the parent goes on in that
    // same frame.
    hb.Step();
    EXPECT_EQ(h->events, (std::vector<std::string>{"parent-in", "child-in", "child-out", "parent-out"}));
}

TEST(Routine, StopsWithDeactivationDestroyAndStopRoutine) {
    enum class How { Deactivate, DeactivateParent, Destroy, DestroyComponent, StopRoutine, StopAll };
    for (How how :
         {How::Deactivate, How::DeactivateParent, How::Destroy, How::DestroyComponent, How::StopRoutine, How::StopAll}) {
        HeadlessBackend hb;
        GameObject* parent = GameObject::Create("Parent");
        GameObject* go = GameObject::Create("Host", &parent->transform);
        Host* h = go->AddComponent<Host>();
        // 100 steps are far more than the 7 frames run below, so the routine cannot end by itself
        // and hide a failed stop.
        RoutineHandle handle = h->StartRoutine(h->Steps(100));
        hb.StepFrames(2);
        ASSERT_EQ(h->events.size(), 3u);
        switch (how) {
            case How::Deactivate: go->SetActive(false); break;
            case How::DeactivateParent: parent->SetActive(false); break;
            case How::Destroy: Destroy(go); break;
            case How::DestroyComponent: Destroy(h); break;
            case How::StopRoutine: h->StopRoutine(handle); break;
            case How::StopAll: h->StopAllRoutines(); break;
        }
        // Taken before the next frame, because in the two destroy cases h must not be touched once
        // frames have run.
        size_t before = h->events.size();
        hb.StepFrames(3);
        if (how == How::Destroy || how == How::DestroyComponent)
            continue; // h is gone; reaching here without a crash is the point
        EXPECT_EQ(h->events.size(), before) << static_cast<int>(how);
        if (how == How::Deactivate || how == How::DeactivateParent) {
            // Both objects are switched on, so the same two lines undo either kind of
            // deactivation.
            go->SetActive(true);
            parent->SetActive(true);
            hb.StepFrames(2);
            EXPECT_EQ(h->events.size(), before) << "reactivation does not revive stopped routines";
        }
    }
}

TEST(Routine, StartOnInactiveObjectIsRefusedAndExceptionsEndOnlyThatRoutine) {
    HeadlessBackend hb;
    Host* h = MakeHost();
    h->gameObject()->SetActive(false);
    // Created before the refused start and kept to the end, so it catches both the refusal and the
    // later exception message.
    LogCapture cap;
    EXPECT_FALSE(h->StartRoutine(h->Steps(3)));
    EXPECT_TRUE(cap.Contains("StartRoutine refused"));
    h->gameObject()->SetActive(true);
    h->StartRoutine(h->Throws());
    h->StartRoutine(h->Steps(3));
    // Throws fails in the first frame, while step2 is only recorded in the second, so seeing it
    // proves the other routine carried on.
    hb.StepFrames(3);
    EXPECT_TRUE(cap.Contains("routine failure"));
    EXPECT_EQ(h->events.back(), "step2");
}

TEST(Routine, RoutineDeactivatingItsOwnObjectIsSafe) {
    HeadlessBackend hb;
    struct SelfStop : Component {
        int after = 0;
        Routine R() {
            co_await Wait::NextFrame();
            gameObject()->SetActive(false); // cancels this very routine while it runs
            ++after;
            co_await Wait::NextFrame();
            ++after; // never reached
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<SelfStop>();
    s->StartRoutine(s->R());
    // The first frame raises after to 1, since the body runs on to its next co_await despite the
    // cancellation. The other three frames would expose a wrong resume.
    hb.StepFrames(4);
    EXPECT_EQ(s->after, 1);
}
