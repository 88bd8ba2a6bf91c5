// BootSplash: title, moving bar, fade-out once a scene is active.
#include "scenes/boot_splash.h"

#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace pj {

namespace {

// Shows a title and a looping bar above the scenes' canvases until a scene is active, then fades
// out and removes itself. Create builds the object tree with Part, which anchors a child to one
// point of its parent, and hands the bar to the component. Update moves the bar and watches for an
// active scene; FadeOut then lowers the alpha of the root's CanvasGroup, which covers the whole
// tree, and destroys the root.
GameObject* Part(const char* name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* o = GameObject::Create(name, &parent->transform);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

} // namespace

BootSplash* BootSplash::Create() {
    GameObject* root = GameObject::Create("BootSplash");
    root->AddComponent<Canvas>()->sortingOrder = 900; // over every scene canvas
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    auto* splash = root->AddComponent<BootSplash>();

    GameObject* bg = GameObject::Create("Background", &root->transform);
    bg->AddComponent<RectTransform>()->Stretch();
    auto* bgImage = bg->AddComponent<Image>();
    bgImage->color = Background();
    bgImage->raycastTarget = false;

    auto* title = Part("Title", root, Vector2(0.5f, 0.5f), Vector2(0, 90), Vector2(640, 140))->AddComponent<Text>();
    title->text = "Pondjump"; // the name of the game, the same in every language
    title->fontSize = 96;
    title->bold = true;

    GameObject* track = Part("Track", root, Vector2(0.5f, 0.5f), Vector2(0, -40), Vector2(260, 8));
    auto* trackImage = track->AddComponent<Image>();
    trackImage->color = Color(1, 1, 1, 0.18f);
    trackImage->raycastTarget = false;
    GameObject* fill = Part("Bar", track, Vector2(0.5f, 0.5f), Vector2(), Vector2(260, 8));
    splash->bar = fill->AddComponent<Image>();
    splash->bar->type = ImageType::Filled;
    splash->bar->fillMethod = FillMethod::Horizontal;
    splash->bar->fillAmount = 0;
    splash->bar->raycastTarget = false;
    // The root has to outlive the scene change, or the splash would go before it could fade.
    DontDestroyOnLoad(root);
    return splash;
}

void BootSplash::Update() {
    // Unscaled time keeps the bar moving while the game is paused. The bar restarts every 1.2
    // seconds: at 3 seconds it is half full.
    shown_ += Time::unscaledDeltaTime;
    // A bar that fills and starts over: the wait has no known length (a download may be in it).
    if (bar) bar->fillAmount = std::fmod(shown_ / 1.2f, 1.0f);
    if (!leaving_ && !SceneManager::GetActiveSceneName().empty()) {
        // Update keeps running during the fade, so this flag stops a second FadeOut from starting
        // on the next frame.
        leaving_ = true;
        StartRoutine(FadeOut());
    }
}

Routine BootSplash::FadeOut() {
    auto* group = gameObject()->GetComponent<CanvasGroup>();
    // A fadeSeconds of zero or less skips the loop, so there is no division by zero and the splash
    // goes at once.
    for (float t = 0; t < fadeSeconds; t += Time::unscaledDeltaTime) {
        if (group) group->alpha = 1 - t / fadeSeconds;
        co_await Wait::NextFrame();
    }
    Destroy(gameObject());
}

} // namespace pj
