// SceneManager: scenes are builder functions registered by name ("Home", "Theme0", ...).
// Loading destroys the objects of the active scene (except DontDestroyOnLoad ones) and runs
// the builder of the next one. Switches happen at the end of the frame, never mid-update.
// Async loads build the scene in the background and hold it back until allowSceneActivation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

class GameObject;

// A loaded scene: its name and root objects. Owned by the engine.
class Scene {
public:
    const std::string& name() const { return name_; }
    const std::vector<GameObject*>& RootObjects() const { return roots_; }
    bool IsLoaded() const { return loaded_; }

private:
    friend class Engine;
    friend class SceneManager;
    friend struct EngineState;
    friend class Transform;
    friend class GameObject;
    void AddRoot(GameObject* obj) { roots_.push_back(obj); }
    void RemoveRoot(GameObject* obj) {
        for (size_t i = 0; i < roots_.size(); ++i)
            if (roots_[i] == obj) {
                roots_.erase(roots_.begin() + static_cast<long>(i));
                return;
            }
    }
    std::string name_;
    std::vector<GameObject*> roots_;
    bool loaded_ = false;
};

// Progress of LoadSceneAsync. progress goes 0 -> 0.9 when the scene is built and waits
// there while allowSceneActivation is false; it becomes 1 and IsDone at activation.
// Pollable: `co_await op;` inside a routine waits for IsDone.
class AsyncOperation {
public:
    float progress = 0;
    bool allowSceneActivation = true;
    bool IsDone() const { return done_; }
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class Engine;
    friend class SceneManager;
    friend struct EngineState;
    bool done_ = false;
    std::string sceneName_;
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    // Registry (process-wide, survives engines). Registering the same name replaces it.
    static void Register(std::string name, Builder builder);
    static bool IsRegistered(std::string_view name);
    static void ClearRegistry(); // tests

    // Switches at the end of this frame. An unknown name logs an error and changes nothing.
    static void LoadScene(std::string_view name);
    // Builds the scene in a later frame, then holds it back until op->allowSceneActivation.
    // Returns nullptr (and logs) for an unknown name. One async load at a time: a second call
    // while one is pending replaces it (logged); the first operation then never completes.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    static Scene& GetActiveScene();
    static const std::string& GetActiveSceneName();
};

} // namespace pj
