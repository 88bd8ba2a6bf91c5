// Scene switching: the builder registry, sync and async loads, and the end-of-frame switch
// that tears down the old scene (keeping DontDestroyOnLoad objects) and wakes the new one.
#include "engine/scene_manager.h"

#include <map>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/misuse.h"

namespace pj {

namespace {
std::map<std::string, SceneManager::Builder, std::less<>>& Registry() {
    static std::map<std::string, SceneManager::Builder, std::less<>> r;
    return r;
}
} // namespace

void SceneManager::Register(std::string name, Builder builder) { Registry()[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) { return Registry().find(name) != Registry().end(); }

void SceneManager::ClearRegistry() { Registry().clear(); }

void SceneManager::LoadScene(std::string_view name) {
    PJ_CHECK_MISUSE(IsRegistered(name), "SceneManager.LoadScene: no scene named '" + std::string(name) +
                                            "'; register its builder with SceneManager::Register first");
    EngineState& s = Engine::Current().state();
    s.pendingLoad = std::string(name);
    s.hasPendingLoad = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    PJ_CHECK_MISUSE(IsRegistered(name),
                    "SceneManager.LoadSceneAsync: no scene named '" + std::string(name) +
                        "'; register its builder with SceneManager::Register first",
                    nullptr);
    EngineState& s = Engine::Current().state();
    if (s.asyncOp) {
        // FIXME(one loader): a second async load replaces the first one's target scene.
        Log::Warn("SceneManager.LoadSceneAsync: replacing the pending load of '" + s.asyncOp->sceneName_ + "'");
        if (s.loading) {
            std::vector<GameObject*> roots = s.loading->roots_;
            for (GameObject* r : roots) Destroy(r);
            s.retired.push_back(std::move(s.loading));
        }
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = std::string(name);
    s.asyncOp = op;
    s.asyncStage = 1;
    return op;
}

Scene& SceneManager::GetActiveScene() { return *Engine::Current().state().active; }

const std::string& SceneManager::GetActiveSceneName() { return Engine::Current().state().active->name_; }

namespace {
// Objects made by teardown hooks of a closing scene move to the next one, so no object is
// left pointing at a retired scene.
void AdoptLeftovers(Scene& from, Scene& to) {
    std::vector<GameObject*> left = from.RootObjects();
    for (GameObject* r : left) EngineState::MoveRoot(r, &to);
}
} // namespace

void EngineState::MoveRoot(GameObject* root, Scene* to) {
    if (root->scene_) root->scene_->RemoveRoot(root);
    to->AddRoot(root);
    auto setScene = [to](auto&& self, GameObject* o) -> void {
        o->scene_ = to;
        for (Transform* c : o->transform.children_) self(self, c->owner_);
    };
    setScene(setScene, root);
}

void EngineState::SceneSwitchStep() {
    auto activate = [this](std::unique_ptr<Scene> next) {
        // Tear down the active scene; DontDestroyOnLoad objects live in `persistent`.
        std::vector<GameObject*> roots = active->roots_;
        for (GameObject* r : roots) Destroy(r);
        ProcessDestroys();
        AdoptLeftovers(*active, *next);
        retired.clear();
        retired.push_back(std::move(active));
        active = std::move(next);
        active->loaded_ = true;
        // Wake the held-back objects: IsActiveInHierarchy turns true, Awake/OnEnable run.
        std::vector<GameObject*> newRoots = active->roots_;
        for (GameObject* r : newRoots) r->RefreshActiveInHierarchy(true);
    };

    if (hasPendingLoad) {
        hasPendingLoad = false;
        auto it = Registry().find(pendingLoad);
        if (it != Registry().end()) {
            auto next = std::make_unique<Scene>();
            next->name_ = pendingLoad;
            next->loaded_ = false;
            Scene* target = next.get();
            // Old scene goes first so the new scene's Awake sees no leftovers.
            std::vector<GameObject*> roots = active->roots_;
            for (GameObject* r : roots) Destroy(r);
            ProcessDestroys();
            AdoptLeftovers(*active, *next);
            retired.clear();
            retired.push_back(std::move(active));
            active = std::move(next);
            BeginBuild(target);
            try {
                it->second();
            } catch (const std::exception& e) {
                Log::Error("Scene '" + pendingLoad + "' builder failed: " + e.what());
            }
            active->loaded_ = true;
            EndBuild();
            std::vector<GameObject*> newRoots = active->roots_;
            for (GameObject* r : newRoots) r->RefreshActiveInHierarchy(true);
        }
    }

    if (asyncOp && asyncStage == 1) {
        auto it = Registry().find(asyncOp->sceneName_);
        loading = std::make_unique<Scene>();
        loading->name_ = asyncOp->sceneName_;
        loading->loaded_ = false; // objects stay inactive in the hierarchy until activation
        BeginBuild(loading.get());
        if (it != Registry().end()) {
            try {
                it->second();
            } catch (const std::exception& e) {
                Log::Error("Scene '" + asyncOp->sceneName_ + "' builder failed: " + e.what());
            }
        }
        EndBuild();
        asyncOp->progress = 0.9f;
        asyncStage = 2;
        return; // activation is never in the frame that built it, like a real background load
    }
    if (asyncOp && asyncStage == 2 && asyncOp->allowSceneActivation) {
        auto op = asyncOp;
        asyncOp.reset();
        asyncStage = 0;
        activate(std::move(loading));
        op->progress = 1.0f;
        op->done_ = true;
    }
}

} // namespace pj
