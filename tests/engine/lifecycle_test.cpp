// Object and component lifecycle: call order, activation, deferred destroy, lookups, and
// Instantiate through the factory.
#include <gtest/gtest.h>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/headless/headless_backend.h"
#include "test_components.h"

using namespace pj;
using pj::test::CallLog;
using pj::test::Recorder;

TEST(Lifecycle, OrderAcrossFirstFramesAndStartBeforeFirstUpdate) {
    CallLog log; // outlives the engine, whose teardown still calls OnDestroy
    HeadlessBackend hb;
    GameObject* go = GameObject::Create("A");
    // Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first step
    // and runs once, so the second step adds only Update and LateUpdate.
    go->AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    hb.Step();
    hb.Step();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                                   "a.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivationAndDisabledComponentDoesNotUpdate) {
    CallLog log; // outlives the engine, whose teardown still calls OnDestroy
    HeadlessBackend hb;
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform);
    // The parent is switched off before the component is added, so AddComponent has to hold back
    // Awake, which it would otherwise run at once. The child's own flag stays true, since only its
    // state in the hierarchy depends on the parent.
    parent->SetActive(false);
    child->AddComponent<Recorder>(&log, "c");
    hb.Step();
    EXPECT_TRUE(log.calls.empty()) << "no Awake while the parent is inactive";
    EXPECT_TRUE(child->IsActiveSelf());
    EXPECT_FALSE(child->IsActiveInHierarchy());

    // Activating the parent reaches down to the child and runs the held-back Awake, then OnEnable,
    // within this call and without a step.
    parent->SetActive(true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    auto* rec = child->GetComponent<Recorder>();
    // Disabled before its first frame, the component still has its Start to come. That call is not
    // lost: it arrives in the first step after enabling, after OnEnable and before the first
    // Update.
    rec->SetEnabled(false);
    EXPECT_EQ(log.calls.back(), "c.OnDisable");
    log.calls.clear();
    hb.Step();
    EXPECT_TRUE(log.calls.empty()) << "a disabled component gets no Start/Update";
    rec->SetEnabled(true);
    hb.Step();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    CallLog log; // outlives the engine, whose teardown still calls OnDestroy
    HeadlessBackend hb;

    // A component that destroys another object during Update; the victim still exists for
    // the rest of the frame, and goes away at its end with OnDisable then OnDestroy.
    struct Killer : Component {
        // Set by the test only after the first frame, and cleared after use so that Destroy is
        // called once.
        GameObject* victim = nullptr;
        bool sawAlive = false;
        void Update() override {
            if (!victim) return;
            Destroy(victim);
            // Both halves matter: lookups by name must no longer find the victim, while a pointer
            // held by other code must stay readable until the frame ends.
            sawAlive = GameObject::FindInScene("Victim") == nullptr && victim->name == "Victim";
            victim = nullptr;
        }
    };
    auto* k = GameObject::Create("K")->AddComponent<Killer>(); // updates before the victim
    GameObject* victim = GameObject::Create("Victim");
    // The recorder sits on a child, so its log shows that destroying an object takes its children
    // along, with their hooks called.
    GameObject::Create("VictimChild", &victim->transform)->AddComponent<Recorder>(&log, "vc");
    Ref<GameObject> ref(victim);
    hb.Step(); // Start
    k->victim = victim;
    log.calls.clear();
    hb.Step();
    EXPECT_TRUE(k->sawAlive) << "the object is still readable after Destroy (FindInScene skips it)";
    EXPECT_FALSE(ref) << "deleted at the end of the frame";
    EXPECT_EQ(log.calls, (std::vector<std::string>{"vc.OnDisable", "vc.OnDestroy"}))
        << "a destroyed object gets no Update in the frame it was destroyed";
    // Only K is left: the victim and its child have both gone from the engine's list.
    EXPECT_EQ(Engine::Current().Objects().size(), 1u);
}

TEST(Lifecycle, OnDestroyThatDestroysAnotherObjectTearsBothDown) {
    CallLog log;
    HeadlessBackend hb;
    // Its OnDestroy asks for another destroy while the engine is already tearing objects down. The
    // request has to be handled in that same frame, or B would outlive the single step below.
    struct Chain : Component {
        GameObject* next = nullptr;
        void OnDestroy() override {
            if (next) Destroy(next);
        }
    };
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject::Create("BChild", &b->transform)->AddComponent<Recorder>(&log, "bc");
    a->AddComponent<Chain>()->next = b;
    Ref<GameObject> rb(b);
    Destroy(a);
    hb.Step();
    EXPECT_FALSE(rb);
    EXPECT_EQ(log.Count("bc.OnDestroy"), 1) << "hooks of objects destroyed from OnDestroy still run";
    // One step removed all three objects: A, then B through the hook, and B's child with it.
    EXPECT_TRUE(hb.engine().Objects().empty());
}

TEST(Lifecycle, DestroyComponentOnlyAndDelayedDestroy) {
    CallLog log; // outlives the engine, whose teardown still calls OnDestroy
    HeadlessBackend hb;
    GameObject* go = GameObject::Create("G");
    auto* rec = go->AddComponent<Recorder>(&log, "r");
    // Destroying a component leaves its object alive. The component is still listed until the
    // frame ends and gets no Update in that frame, though its OnDestroy runs once.
    Destroy(rec);
    EXPECT_NE(go->Components().size(), 0u);
    hb.Step();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(log.Count("r.OnDestroy"), 1);
    EXPECT_EQ(log.Count("r.Update"), 0);

    Ref<GameObject> later(GameObject::Create("Later"));
    // The delay is 0.5 s: after 0.45 s the object must still be there, and the further 0.1 s
    // brings the total to 0.55 s, past the deadline.
    Destroy(later.Get(), 0.5f);
    hb.StepFor(0.45);
    EXPECT_TRUE(later);
    hb.StepFor(0.1);
    EXPECT_FALSE(later);
}

TEST(Lifecycle, FindByPathTagsAndComponentLookups) {
    HeadlessBackend hb;
    GameObject* root = GameObject::Create("Tile");
    GameObject* sq = GameObject::Create("Square", &root->transform);
    GameObject* obj = GameObject::Create("Obj", &sq->transform);
    GameObject* color = GameObject::Create("Color", &obj->transform);
    color->tag = "Block";
    auto* box = color->AddComponent<BoxCollider>();
    // Inactive from here on, so the lookups below show which ones skip inactive objects: Find by
    // path does not, while GetComponentInChildren does unless true is passed.
    color->SetActive(false);

    // A path starts at the children of the object it is called on and names one child per part, so
    // the object's own name is not in it. A missing part or an empty path gives null.
    EXPECT_EQ(sq->Find("Obj/Color"), color) << "inactive children are found by path";
    EXPECT_EQ(root->Find("Square/Obj/Color"), color);
    EXPECT_EQ(root->Find("Square/Missing"), nullptr);
    EXPECT_EQ(root->Find(""), nullptr);
    EXPECT_TRUE(color->CompareTag("Block"));
    EXPECT_EQ(root->GetComponentInChildren<BoxCollider>(), nullptr) << "skips inactive by default";
    EXPECT_EQ(root->GetComponentInChildren<BoxCollider>(true), box);
    EXPECT_EQ(root->GetComponentInChildren<Collider>(true), box) << "base-class lookup";
    // The search upwards begins with the object itself, which is where the collider is.
    EXPECT_EQ(color->GetComponentInParent<BoxCollider>(), box);
}

TEST(Lifecycle, ReparentingKeepsWorldPoseAndRefusesCycles) {
    HeadlessBackend hb;
    GameObject* a = GameObject::Create("A");
    a->transform.localPosition = {1, 2, 3};
    a->transform.localScale = {2, 2, 2};
    GameObject* b = GameObject::Create("B");
    b->transform.localPosition = {5, 0, 0};
    // Passing true keeps the world pose, so the local values are recomputed: x becomes (5 - 1) / 2
    // = 2 under a parent at x = 1 with scale 2, and the world scale stays 1.
    b->transform.SetParent(&a->transform, true);
    EXPECT_NEAR(b->transform.Position().x, 5, 1e-5);
    EXPECT_NEAR(b->transform.localPosition.x, 2, 1e-5);
    EXPECT_NEAR(b->transform.LossyScale().x, 1, 1e-5);
    LogCapture cap;
    // B is already a child of A, so this would close a loop that no walk up the parents could
    // leave. The call is refused with a log message and A remains a root.
    a->transform.SetParent(&b->transform);
    EXPECT_EQ(a->transform.Parent(), nullptr);
    EXPECT_TRUE(cap.Contains("cannot parent"));
    // Deactivation of a new parent reaches the re-parented child.
    GameObject* c = GameObject::Create("C");
    // Switching A off makes B inactive in the hierarchy. C is itself active, but under B it must
    // take over that state at once.
    a->SetActive(false);
    c->transform.SetParent(&b->transform, false);
    EXPECT_FALSE(c->IsActiveInHierarchy());
}

namespace {
// Awake must see the whole tree built by the factory.
struct FindsChild : Component {
    // Null until the factory sets it, and Awake uses it without a check, so Awake must not run
    // before the factory has finished.
    CallLog* log = nullptr;
    void Awake() override { log->Add(gameObject()->Find("Square/PS") ? "found" : "missing"); }
};
} // namespace

TEST(Lifecycle, InstantiateRunsTheFactoryAndCopiesTheRootState) {
    CallLog log; // outlives the engine, whose teardown still calls OnDestroy
    HeadlessBackend hb;
    int made = 0;
    Prefabs::Register("Test/Tile", [&] {
        // Counts runs of the factory: one for the template and a second for the first copy.
        // Instantiate builds a new tree this way and then carries over the root's state.
        ++made;
        GameObject* root = GameObject::Create("Tile");
        GameObject* sq = GameObject::Create("Square", &root->transform);
        sq->AddComponent<BoxCollider>()->isTrigger = true;
        // AddComponent on an active object normally runs Awake at once. Inside a factory it has to
        // wait until the tree is returned, as here the log pointer is not yet set and PS does not
        // exist.
        root->AddComponent<FindsChild>()->log = &log; // the child below comes after it
        GameObject::Create("PS", &sq->transform);
        return root;
    });
    GameObject* tmpl = Prefabs::Create("Test/Tile");
    ASSERT_NE(tmpl, nullptr);
    // These values are set on the template after it was built, so the copy can only have them if
    // Instantiate takes them from the root rather than from the factory.
    tmpl->name = "0";
    tmpl->tag = "Block";
    tmpl->transform.localPosition = {0, 0, 7};
    tmpl->transform.localScale = {2, 1, 1};
    GameObject* parent = GameObject::Create("Pool");
    GameObject* copy = Instantiate(tmpl, &parent->transform);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_NE(copy, tmpl);
    EXPECT_EQ(copy->name, "0");
    EXPECT_EQ(copy->tag, "Block");
    EXPECT_EQ(copy->transform.Parent(), &parent->transform);
    EXPECT_EQ(copy->transform.localPosition, (Vector3{0, 0, 7}));
    EXPECT_EQ(copy->transform.localScale, (Vector3{2, 1, 1}));
    EXPECT_EQ(copy->PrefabName(), "Test/Tile") << "a copy of a copy is made the same way";
    // Each tree has its own collider; the copy does not point back into the template.
    EXPECT_NE(copy->Find("Square")->GetComponent<BoxCollider>(), tmpl->Find("Square")->GetComponent<BoxCollider>());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"found", "found"}));

    // Component form returns the matching component of the copy.
    auto* finder = tmpl->GetComponent<FindsChild>();
    FindsChild* finderCopy = Instantiate(finder);
    ASSERT_NE(finderCopy, nullptr);
    EXPECT_NE(finderCopy, finder);
    EXPECT_EQ(finderCopy->gameObject()->PrefabName(), "Test/Tile");
    // The component copy above logged a third "found". Dropping it brings the log back to two
    // entries, the base for the counts below.
    log.calls.pop_back();

    // Inactive templates give inactive copies, woken later.
    tmpl->SetActive(false);
    // The copy takes over the inactive state before Awake could run, so the log stays at 2.
    // Activating it runs the Awake that was held back and makes it 3.
    GameObject* hidden = Instantiate(tmpl);
    EXPECT_FALSE(hidden->IsActiveSelf());
    EXPECT_EQ(log.calls.size(), 2u);
    hidden->SetActive(true);
    EXPECT_EQ(log.calls.size(), 3u);

    LogCapture cap;
    EXPECT_EQ(Prefabs::Create("Test/Missing"), nullptr);
    EXPECT_TRUE(cap.Contains("Test/Missing"));
    // The registered factory captures locals of this test by reference, so it must not stay in the
    // registry after they are gone.
    Prefabs::ClearRegistry();
}

TEST(Lifecycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    HeadlessBackend hb;
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    struct Counter : Component {
        int n = 0;
        void Update() override { ++n; }
    };
    // Created first, so it throws before the counter's turn in the same frame. The exception must
    // be caught per call: if it ended the frame, the counter would not reach 3.
    GameObject::Create("T")->AddComponent<Thrower>();
    auto* c = GameObject::Create("C")->AddComponent<Counter>();
    LogCapture cap;
    hb.StepFrames(3);
    EXPECT_EQ(c->n, 3);
    EXPECT_TRUE(cap.Contains("boom"));
}

TEST(Lifecycle, FrameHooksRunEveryFrameAndCanBeRemoved) {
    HeadlessBackend hb;
    int n = 0;
    // The returned id is what removes the hook again. It captures n by reference, so n has to live
    // as long as the hook is registered.
    uint32_t id = hb.engine().AddFrameHook([&] { ++n; });
    hb.StepFrames(2);
    hb.engine().RemoveFrameHook(id);
    hb.StepFrames(2);
    EXPECT_EQ(n, 2);
    // All four frames were rendered, so the count of 2 comes from the removed hook and not from
    // frames that did not run.
    EXPECT_EQ(hb.renderer().frames, 4);
}
