// Scenes: switch at the end of the frame, objects surviving a change, and async loads held
// back until activation is allowed.
#include <gtest/gtest.h>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "platform/headless/headless_backend.h"
#include "test_components.h"

using namespace pj;
using pj::test::CallLog;
using pj::test::Recorder;

namespace {

// Registers two small scenes by name and records the lifecycle calls of their objects, so the
// tests can tell what a scene change woke, kept or destroyed. SetUp only stores the builder
// functions; the objects are made later, when a test asks SceneManager for a scene and steps its
// own HeadlessBackend. Recorders on the scene objects write to the one shared log, which tests
// clear between phases to count only what follows. TearDown empties the registry, as the builders
// point back at the fixture.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Register("Home", [this] {
            GameObject* root = GameObject::Create("HomeRoot");
            root->AddComponent<Recorder>(&log, "home");
            GameObject::Create("Panel", &root->transform);
        });
        SceneManager::Register("Theme0", [this] {
            GameObject::Create("Ball")->AddComponent<Recorder>(&log, "ball");
            GameObject* hidden = GameObject::Create("Hidden");
            // Switched off before the recorder is added, so that adding it does not wake it. In
            // the other order the check that hidden.Awake stays at 0 would lose its meaning.
            hidden->SetActive(false);
            hidden->AddComponent<Recorder>(&log, "hidden");
        });
    }
    // The builders capture this, so they must not stay registered after the fixture is gone.
    void TearDown() override { SceneManager::ClearRegistry(); }
    // A fixture member outlives the backend local to a test body, so recorders can still write
    // here while the backend is torn down.
    CallLog log;
};

} // namespace

TEST_F(SceneTest, LoadSceneSwitchesAtTheEndOfTheFrameAndKeepsDontDestroyOnLoad) {
    HeadlessBackend hb;
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>(&log, "keeper");
    DontDestroyOnLoad(keeper);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show after the
    // switch.
    Ref<GameObject> loose(GameObject::Create("Loose"));

    SceneManager::LoadScene("Home");
    EXPECT_NE(GameObject::FindInScene("Loose"), nullptr) << "nothing changes before the frame ends";
    hb.Step();
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Home");
    EXPECT_FALSE(loose);
    ASSERT_NE(GameObject::FindInScene("HomeRoot"), nullptr);
    EXPECT_NE(GameObject::FindInScene("Keeper"), nullptr);
    EXPECT_EQ(log.Count("home.Awake"), 1);

    // Cleared so that the counts below cover the second change alone; the home.Awake from the
    // first load would otherwise remain.
    log.calls.clear();
    SceneManager::LoadScene("Theme0");
    hb.Step();
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme0");
    EXPECT_EQ(GameObject::FindInScene("HomeRoot"), nullptr);
    EXPECT_EQ(log.Count("home.OnDestroy"), 1);
    EXPECT_EQ(log.Count("keeper.OnDestroy"), 0);
    EXPECT_EQ(log.Count("ball.Awake"), 1);
    EXPECT_EQ(log.Count("hidden.Awake"), 0) << "inactive objects of a new scene stay asleep";
    hb.Step();
    EXPECT_GE(log.Count("keeper.Update"), 2) << "the survivor keeps updating across the change";

    LogCapture cap;
    // No scene has this name. The request must leave the current scene in place and put the name
    // in the log.
    SceneManager::LoadScene("Nowhere");
    hb.Step();
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme0");
    EXPECT_TRUE(cap.Contains("Nowhere"));
}

TEST_F(SceneTest, ObjectsMadeDuringTeardownMoveToTheNextScene) {
    HeadlessBackend hb;
    struct Spawner : Component {
        void OnDestroy() override { GameObject::Create("Orphan"); }
    };
    SceneManager::LoadScene("Home");
    hb.Step();
    // Added only after the step, because HomeRoot does not exist until the load has taken effect.
    GameObject::FindInScene("HomeRoot")->AddComponent<Spawner>();
    SceneManager::LoadScene("Theme0");
    hb.Step();
    GameObject* orphan = GameObject::FindInScene("Orphan");
    ASSERT_NE(orphan, nullptr);
    // Compares addresses: the orphan has to belong to the new scene itself, not to the old one
    // that was being torn down when it was made.
    EXPECT_EQ(orphan->scene(), &SceneManager::GetActiveScene());
    SceneManager::LoadScene("Home"); // the retired scene is freed now; nothing may point at it
    hb.Step();
    // The orphan now belongs to Theme0 and leaves with it. The newly built HomeRoot has no
    // Spawner, so no second orphan can appear.
    EXPECT_EQ(GameObject::FindInScene("Orphan"), nullptr);
}

TEST_F(SceneTest, AsyncLoadIsHeldBackUntilActivationIsAllowed) {
    HeadlessBackend hb;
    SceneManager::LoadScene("Home");
    hb.Step();
    log.calls.clear();

    auto op = SceneManager::LoadSceneAsync("Theme0");
    ASSERT_NE(op, nullptr);
    // Set before the first step, so the load has no frame in which it could activate.
    op->allowSceneActivation = false;
    hb.StepFrames(5);
    // A held load stops at 0.9; the value 1 is reached only with activation, as checked at the
    // end.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Home");
    EXPECT_EQ(log.Count("ball.Awake"), 0) << "built but asleep while held back";
    EXPECT_EQ(log.Count("ball.Update"), 0);
    GameObject* ball = nullptr;
    // Goes through the engine's whole object list, because the held scene is not yet the active
    // one.
    for (GameObject* o : hb.engine().Objects())
        if (o->name == "Ball") ball = o;
    ASSERT_NE(ball, nullptr) << "the scene's objects exist while held";
    EXPECT_FALSE(ball->IsActiveInHierarchy());
    EXPECT_NE(GameObject::FindInScene("HomeRoot"), nullptr);

    op->allowSceneActivation = true;
    hb.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme0");
    EXPECT_EQ(GameObject::FindInScene("HomeRoot"), nullptr);
    EXPECT_EQ(log.Count("ball.Awake"), 1);
    EXPECT_TRUE(ball->IsActiveInHierarchy());
}

TEST_F(SceneTest, SecondAsyncLoadReplacesAHeldOne) {
    HeadlessBackend hb;
    auto first = SceneManager::LoadSceneAsync("Theme0");
    first->allowSceneActivation = false;
    hb.StepFrames(2);
    LogCapture cap;
    auto second = SceneManager::LoadSceneAsync("Home");
    // Checked before another step, so the message must come from the call itself.
    EXPECT_TRUE(cap.Contains("replacing"));
    hb.StepFrames(3);
    EXPECT_TRUE(second->IsDone());
    // A replaced load never turns into a finished one here, so code waiting on the first handle
    // must not take the second's success for its own.
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Home");
    for (GameObject* o : hb.engine().Objects()) EXPECT_NE(o->name, "Ball") << "the replaced scene's objects are gone";
    EXPECT_EQ(log.Count("ball.Awake"), 0);
}

TEST_F(SceneTest, RoutineCanAwaitAnAsyncLoad) {
    HeadlessBackend hb;
    struct Loader : Component {
        bool done = false;
        float progressSeen = 0;
        Routine Go() {
            // The load replaces the scene this object lives in. Without this call the object would
            // go with the old scene and the routine would stop before setting done.
            DontDestroyOnLoad(gameObject());
            auto op = SceneManager::LoadSceneAsync("Theme0");
            op->allowSceneActivation = false;
            auto built = [op] { return op->progress >= 0.9f; }; // named: see routine.h on GCC 12
            co_await Wait::Until(built);
            // Read while activation is still held, which is why the test expects 0.9 and not 1.
            progressSeen = op->progress;
            op->allowSceneActivation = true;
            co_await op;
            done = true;
        }
    };
    auto* l = GameObject::Create("Loader")->AddComponent<Loader>();
    l->StartRoutine(l->Go());
    hb.StepFrames(5);
    EXPECT_TRUE(l->done);
    EXPECT_FLOAT_EQ(l->progressSeen, 0.9f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme0");
}
