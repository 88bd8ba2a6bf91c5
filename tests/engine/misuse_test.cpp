// Engine calls made the wrong way do nothing, and say where and what to do instead.
#include <gtest/gtest.h>

#include <functional>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/render/animator.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

namespace {

// Runs a table of wrong calls against one headless engine and checks two things for each: the
// state stayed as it was, and the log names the checking source file and the remedy. An entry's
// function makes the call and reports whether nothing changed, while the loop holds the log
// capture around it. The entries share one backend and one scene registry, so objects made by
// earlier entries may still exist when later ones run.
struct Idle : Component {};

struct MisuseCase {
    const char* name;
    const char* where; // file of the check, as logged
    const char* advice; // part of the text that says what to do
    std::function<bool()> misuse; // makes the wrong call; true when nothing happened
};

} // namespace

TEST(EngineMisuse, WrongCallsChangeNothingAndLogWhereAndHowToFix) {
    HeadlessBackend hb;
    // The builder leaves a marker object, so the first case can tell that an unknown name does not
    // fall back to a registered scene.
    SceneManager::Register("Known", [] { GameObject::Create("InKnown"); });
    const MisuseCase cases[] = {
        {"unknown scene", "engine/scene_manager.cpp:", "register its builder",
         [&] {
             SceneManager::LoadScene("Nowhere");
             // A step gives a load that waits for the next frame the chance to happen before the
             // check.
             hb.Step();
             return !GameObject::FindInScene("InKnown") && SceneManager::GetActiveScene().name().empty();
         }},
        {"unknown async scene", "engine/scene_manager.cpp:", "register its builder",
         [] { return SceneManager::LoadSceneAsync("Nowhere") == nullptr; }},
        {"unknown prefab", "engine/resources.cpp:", "register its factory",
         [] { return Prefabs::Create("Prefabs/Nothing") == nullptr; }},
        {"parent under own child", "engine/transform.cpp:", "outside its subtree",
         [] {
             GameObject* a = GameObject::Create("A");
             GameObject* b = GameObject::Create("B", &a->transform);
             // B already hangs under A, so obeying this call would close a loop in the hierarchy.
             a->transform.SetParent(&b->transform);
             return a->transform.Parent() == nullptr && b->transform.Parent() == &a->transform;
         }},
        {"unknown animator state", "engine/render/animator.cpp:", "add the state",
         [] {
             auto* anim = GameObject::Create("Anim")->AddComponent<Animator>();
             anim->AddState({.name = "Idle"});
             anim->Play("Jump");
             // The state added first is current without a Play call, and the failed Play must
             // leave it so.
             return anim->currentState() == "Idle";
         }},
        {"routine on an inactive object", "engine/routine.cpp:", "on an active object",
         [] {
             GameObject* go = GameObject::Create("Off");
             auto* c = go->AddComponent<Idle>();
             go->SetActive(false);
             auto wait = []() -> Routine { co_await Wait::NextFrame(); };
             return !c->StartRoutine(wait());
         }},
    };
    for (const MisuseCase& c : cases) {
        // Each case needs a capture of its own: the first two expect the same texts, so a shared
        // one would let the second pass on the first one's log.
        LogCapture cap;
        EXPECT_TRUE(c.misuse()) << c.name;
        EXPECT_TRUE(cap.Contains(c.where)) << c.name;
        EXPECT_TRUE(cap.Contains(c.advice)) << c.name;
    }
    // The registry is static, so the entry is removed for the tests that follow.
    SceneManager::ClearRegistry();
}
