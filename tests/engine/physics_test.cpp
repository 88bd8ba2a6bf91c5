// Contact timing: enter/exit events at the instant of contact (not at frame boundaries),
// handlers that relaunch the body mid-step, fixed event order, and exact audio positions
// read inside a contact handler.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/time.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

namespace {

// Steps the simulation with fixed frame times and compares the contacts it raises with instants
// worked out from the motion of a falling ball. MakeBox and MakeBall build the scene, the backend
// steps it, and the ball's probe stores a Contact for enter and exit calls, which the tests read
// between or after steps. Gravity and the time scale are global: tests that step set gravity
// first, and a handler that rewrites it changes the rest of the run.
struct Contact {
    std::string what;
    double time;
    double unscaled;
    double subframe;
    int frame;
};

// Records contacts on the ball; optionally relaunches it like a hop (rewrites gravity and
// the upward speed so it comes back down `hopTime` seconds later).
class BallProbe : public Component {
public:
    std::vector<Contact> contacts;
    // Seconds from one landing to the next; at 0 the probe only records and the ball falls on.
    float hopTime = 0;
    float hopHeight = 2;
    // When set, its playback position is stored at each enter; null skips this.
    AudioSource* music = nullptr;
    std::vector<double> musicAtContact;

    void OnTriggerEnter(Collider& other) override {
        // Recorded before the relaunch below, with the clocks as they stand inside the handler.
        contacts.push_back({"enter:" + other.gameObject()->name, Time::timeAsDouble, Time::unscaledTimeAsDouble,
                            Time::SubframeOffset(), Time::frameCount});
        if (music) musicAtContact.push_back(music->timeAsDouble());
        if (hopTime > 0) {
            auto* rb = GetComponent<Rigidbody>();
            // Half the hop is spent rising, so the height is g * (T/2) * (T/2) / 2, which gives g
            // = 8 * h / (T * T). For a height of 2 and a time of 0.5 s, gravity becomes -64.
            Physics::gravity.y = -8 * hopHeight / (hopTime * hopTime);
            // Uses the gravity just written, so the order of these two lines matters: 0.5 * 0.5 *
            // 64 = 16 units per second upwards, which gravity brings to rest after 0.25 s.
            rb->velocity.y = std::fabs(hopTime * 0.5f * Physics::gravity.y);
        }
    }
    void OnTriggerExit(Collider& other) override {
        contacts.push_back({"exit:" + other.gameObject()->name, Time::timeAsDouble, Time::unscaledTimeAsDouble,
                            Time::SubframeOffset(), Time::frameCount});
    }
};

// Hears the same contact from the volume's side. The log pointer is used without a check, so it
// must be set before the first step that can raise an enter.
struct OtherSide : Component {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override { log->push_back(gameObject()->name + "<-" + other.gameObject()->name); }
};

BallProbe* MakeBall(float y, float radius = 0.5f) {
    GameObject* ball = GameObject::Create("Ball");
    ball->transform.localPosition = {0, y, 0};
    ball->AddComponent<SphereCollider>()->radius = radius;
    ball->AddComponent<Rigidbody>();
    return ball->AddComponent<BallProbe>();
}

// The position is the box's centre and the size its full extent, so a height of 1 at y = 0 puts
// the top at 0.5. Boxes are triggers by default, which the ball passes through.
GameObject* MakeBox(const char* name, Vector3 pos, Vector3 size, bool trigger = true) {
    GameObject* box = GameObject::Create(name);
    box->transform.localPosition = pos;
    auto* c = box->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return box;
}

} // namespace

TEST(ContactTiming, DroppedBallEntersAtTheAnalyticInstantAtAnyFrameRate) {
    // Ball centre falls from y=5 under g=-10; it touches the box top (y=0.5) when the
    // centre reaches 1.0: t = sqrt(2 * 4 / 10).
    const double expected = std::sqrt(0.8);
    // The instant, about 0.8944 s, falls inside a frame at all three rates, so an event snapped to
    // a frame boundary would miss the tolerance.
    for (int fps : {30, 60, 120}) {
        HeadlessOptions opt;
        opt.frameTime = 1.0 / fps;
        HeadlessBackend hb(opt);
        Physics::gravity = {0, -10, 0};
        MakeBox("Tile", {0, 0, 0}, {2, 1, 2});
        BallProbe* ball = MakeBall(5);
        hb.StepFor(1.2);
        ASSERT_GE(ball->contacts.size(), 1u) << fps;
        const Contact& c = ball->contacts[0];
        EXPECT_EQ(c.what, "enter:Tile");
        EXPECT_NEAR(c.time, expected, 1e-6) << fps << " fps";
        EXPECT_NEAR(c.unscaled, expected, 1e-6) << fps << " fps";
        // Frames count from 1, so frame n starts at (n - 1) / fps. At 30 fps the contact lies in
        // frame 27, which starts at 0.8667 s, giving an offset of about 0.0278 s.
        double frameStart = (c.frame - 1) / static_cast<double>(fps);
        EXPECT_NEAR(c.subframe, expected - frameStart, 1e-6) << "offset inside the frame";
        EXPECT_GT(c.subframe, 0);
        EXPECT_LE(c.subframe, 1.0 / fps + 1e-9);
        // At 30 fps, 0.8944 * 30 = 26.8 rounds up to 27.
        EXPECT_EQ(c.frame, static_cast<int>(std::ceil(expected * fps))) << "raised in the frame that contains the instant";
    }
}

TEST(ContactTiming, HandlerRelaunchesMidStepAndTheNextLandingIsExact) {
    // Each landing rewrites gravity and upward speed for a 0.5 s hop, like the ball's Jump.
    for (int fps : {30, 60, 120}) {
        HeadlessOptions opt;
        opt.frameTime = 1.0 / fps;
        HeadlessBackend hb(opt);
        Physics::gravity = {0, -10, 0};
        MakeBox("Tile", {0, 0, 0}, {2, 1, 2});
        BallProbe* ball = MakeBall(5);
        ball->hopTime = 0.5f;
        // Long enough for four landings, at about 0.894, 1.394, 1.894 and 2.394 s.
        hb.StepFor(2.5);
        std::vector<double> enters;
        for (auto& c : ball->contacts)
            if (c.what == "enter:Tile") enters.push_back(c.time);
        ASSERT_GE(enters.size(), 4u) << fps;
        EXPECT_NEAR(enters[0], std::sqrt(0.8), 1e-6);
        // The gap is exact only if the rest of the step after a landing already uses the new speed
        // and gravity. The tolerance is doubled because two measured instants enter the
        // difference.
        for (size_t i = 1; i < enters.size(); ++i)
            EXPECT_NEAR(enters[i] - enters[i - 1], 0.5, 2e-6) << fps << " fps, landing " << i;
        // Between landings the ball leaves the volume: enter/exit alternate.
        for (size_t i = 0; i + 1 < ball->contacts.size(); ++i) EXPECT_NE(ball->contacts[i].what, ball->contacts[i + 1].what);
    }
}

TEST(ContactTiming, FastBallThroughThinVolumesRaisesEveryEventInOrder) {
    HeadlessOptions opt;
    opt.frameTime = 1.0 / 30;
    HeadlessBackend hb(opt);
    Physics::gravity = {0, 0, 0};
    std::vector<std::string> otherLog;
    // Two thin volumes the ball crosses inside single frames, and a pair with the same top
    // so their enters share one instant (raised in creation order).
    MakeBox("A", {0, 3, 0}, {2, 0.01f, 2});
    MakeBox("X", {0, 1, 0}, {2, 0.2f, 2})->AddComponent<OtherSide>()->log = &otherLog;
    MakeBox("Y", {0, 1, 0}, {2, 0.2f, 2})->AddComponent<OtherSide>()->log = &otherLog;
    BallProbe* ball = MakeBall(6, 0.1f);
    ball->GetComponent<Rigidbody>()->velocity = {0, -60, 0}; // 2 units per frame
    ball->GetComponent<Rigidbody>()->useGravity = false;
    // In frame 2 the centre goes from 4 to 2 and passes A completely; in frame 3 it goes from 2 to
    // 0 and does the same with X and Y. Checking for overlap only at frame ends would find none of
    // them.
    hb.StepFrames(6);
    std::vector<std::string> seq;
    for (auto& c : ball->contacts) seq.push_back(c.what);
    // X and Y also share their exit instant, and creation order decides there too.
    EXPECT_EQ(seq, (std::vector<std::string>{"enter:A", "exit:A", "enter:X", "enter:Y", "exit:X", "exit:Y"}));
    ASSERT_EQ(ball->contacts.size(), 6u);
    // Ball bottom (centre - 0.1) meets A's top (3.005) when the centre is at 3.105.
    EXPECT_NEAR(ball->contacts[0].time, (6 - 3.105) / 60.0, 1e-6);
    EXPECT_NEAR(ball->contacts[2].time, ball->contacts[3].time, 1e-9);
    EXPECT_EQ(otherLog, (std::vector<std::string>{"X<-Ball", "Y<-Ball"})) << "the volume's own components hear it too";
}

TEST(ContactTiming, MusicPositionReadInAHandlerIsTheContactInstant) {
    HeadlessBackend hb;
    Physics::gravity = {0, -10, 0};
    MakeBox("Tile", {0, 0, 0}, {2, 1, 2});
    BallProbe* ball = MakeBall(5);
    // Ten seconds of sound outlast the 1.5 s that 1.2 s of play uses at this pitch, so the clip
    // cannot end during the test.
    auto clip = AudioClip::FromPcm("silence", std::vector<float>(44100 * 10, 0.0f), 1, 44100);
    GameObject* player = GameObject::Create("Music");
    auto* src = player->AddComponent<AudioSource>();
    src->clip = clip;
    // A pitch other than 1 separates the clip's position from the clock: the contact at 0.894 s
    // must read about 1.118 s.
    src->SetPitch(1.25f);
    src->Play(); // at t = 0
    ball->music = src;
    hb.StepFor(1.2);
    // The ball is not relaunched, so it falls through the trigger and enters it once.
    ASSERT_EQ(ball->musicAtContact.size(), 1u);
    EXPECT_NEAR(ball->musicAtContact[0], std::sqrt(0.8) * 1.25, 1e-6);
    EXPECT_NEAR(src->timeAsDouble(), Time::unscaledTimeAsDouble * 1.25, 1e-9) << "outside handlers: the frame's end";
}

TEST(ContactTiming, DiscreteChangesAtStepStartAndNoEventsWhilePaused) {
    HeadlessBackend hb;
    Physics::gravity = {0, 0, 0};
    GameObject* box = MakeBox("Tile", {10, 0, 0}, {1, 1, 1});
    BallProbe* ball = MakeBall(0);
    ball->GetComponent<Rigidbody>()->useGravity = false;
    hb.Step();
    EXPECT_TRUE(ball->contacts.empty());
    box->transform.localPosition = {0, 0, 0}; // game code moves a volume onto the ball
    hb.Step();
    ASSERT_EQ(ball->contacts.size(), 1u);
    EXPECT_EQ(ball->contacts[0].what, "enter:Tile");
    EXPECT_EQ(ball->contacts[0].frame, 2);
    EXPECT_NEAR(ball->contacts[0].subframe, 0, 1e-9) << "an overlap present at the step start is raised at its start";
    Time::timeScale = 0;
    // The volume moves away while time stands still; the exit must wait for the first step after
    // time runs again.
    box->transform.localPosition = {10, 0, 0};
    hb.StepFrames(3);
    EXPECT_EQ(ball->contacts.size(), 1u) << "physics does not step while paused";
    Time::timeScale = 1;
    hb.Step();
    ASSERT_EQ(ball->contacts.size(), 2u);
    EXPECT_EQ(ball->contacts[1].what, "exit:Tile");
    // A disabled volume drops its pair without an exit event.
    box->transform.localPosition = {0, 0, 0};
    hb.Step();
    box->SetActive(false);
    hb.Step();
    // The third contact is the enter from the step before the volume was switched off.
    EXPECT_EQ(ball->contacts.size(), 3u);
}

TEST(ContactTiming, RotatedAndScaledBoxesUseTheirWorldShape) {
    HeadlessBackend hb;
    GameObject* box = MakeBox("B", {0, 0, 0}, {1, 1, 1});
    box->transform.localScale = {4, 1, 1};
    box->transform.localRotation = Quaternion::Euler(0, 90, 0); // long axis now along z
    auto* bc = box->GetComponent<BoxCollider>();
    // Scaled to 4 and turned, the box reaches 2 units along z but only 0.5 along x.
    EXPECT_TRUE(bc->ContainsPoint({0, 0, 1.9f}));
    EXPECT_FALSE(bc->ContainsPoint({1.9f, 0, 0}));
    GameObject* s = GameObject::Create("S");
    s->transform.localPosition = {0, 0, 2.3f};
    s->AddComponent<SphereCollider>()->radius = 0.4f;
    // The sphere's near side is at 2.3 - 0.4 = 1.9, inside the box's end at 2. Moved to 2.5 it
    // starts at 2.1 and misses.
    EXPECT_TRUE(Physics::Overlaps(*s->GetComponent<SphereCollider>(), *bc));
    s->transform.localPosition = {0, 0, 2.5f};
    // No step runs between the move and this query, so the answer has to come from the current
    // transform.
    EXPECT_FALSE(Physics::Overlaps(*s->GetComponent<SphereCollider>(), *bc));
    // Box against box (a kinematic collector sweeping tiles).
    GameObject* other = MakeBox("O", {0, 0, 2.2f}, {0.5f, 0.5f, 0.5f});
    // The small box reaches 0.25 from its centre, so its near face is at 1.95 here and at 2.05
    // after the move, on either side of the end at 2.
    EXPECT_TRUE(Physics::Overlaps(*other->GetComponent<BoxCollider>(), *bc));
    other->transform.localPosition = {0, 0, 2.3f};
    EXPECT_FALSE(Physics::Overlaps(*other->GetComponent<BoxCollider>(), *bc));
}

TEST(ContactTiming, SolidsRaiseCollisionEventsAndChildCollidersReachTheBody) {
    HeadlessBackend hb;
    Physics::gravity = {0, -10, 0};
    // Writes solid hits and trigger enters into one log, so their order relative to each other can
    // be checked.
    struct Solid : Component {
        std::vector<std::string> log;
        float speed = 0;
        void OnCollisionEnter(const Collision& c) override {
            log.push_back("hit:" + c.gameObject->name);
            speed = c.relativeVelocity.y;
        }
        void OnTriggerEnter(Collider& other) override { log.push_back("trigger:" + other.gameObject()->name); }
    };
    MakeBox("Ground", {0, 0, 0}, {4, 1, 4}, false);
    MakeBox("Zone", {0, 3, 0}, {4, 0.5f, 4}, true);
    // Rigidbody on the root, the collider on a child: both objects hear the events.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform.localPosition = {0, 5, 0};
    ball->AddComponent<Rigidbody>();
    auto* rootLog = ball->AddComponent<Solid>();
    GameObject* shape = GameObject::Create("Shape", &ball->transform);
    shape->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* childLog = shape->AddComponent<Solid>();
    hb.StepFor(1.2);
    // The zone's top is at 3.25, so the ball enters it with its centre at 3.75, before it meets
    // the ground with its centre at 1. The comparison also demands that the landing is reported
    // just once.
    EXPECT_EQ(rootLog->log, (std::vector<std::string>{"trigger:Zone", "hit:Ground"}));
    EXPECT_EQ(childLog->log, rootLog->log);
    // Speed after falling 4 units for sqrt(0.8) s at 10 units per second squared, about -8.94; the
    // sign shows the ball moving down towards the ground.
    EXPECT_NEAR(rootLog->speed, -10 * std::sqrt(0.8), 1e-3) << "relative velocity at the contact instant";
}
