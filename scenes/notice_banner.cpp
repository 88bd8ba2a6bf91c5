// NoticeBanner: a strip of text over every scene for a while, then gone.
#include "scenes/notice_banner.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "shell/util.h"

#include <algorithm>

namespace pj {

void NoticeBanner::Show(const std::string& message) {
    Util::ShowMessage(message, 0);
    if (!instance) {
        GameObject* root = GameObject::Create("NoticeBanner");
        root->AddComponent<Canvas>()->sortingOrder = 1000; // over the boot splash too
        root->AddComponent<RectTransform>()->Stretch();
        auto* banner = root->AddComponent<NoticeBanner>();
        banner->group = root->AddComponent<CanvasGroup>();
        banner->group->blocksRaycasts = false; // the game under it stays playable

        GameObject* strip = GameObject::Create("Strip", &root->transform);
        auto* rt = strip->AddComponent<RectTransform>();
        // Along the bottom: the score and the diamonds are at the top, the start hint mid-screen.
        rt->anchorMin = Vector2(0, 0);
        rt->anchorMax = Vector2(1, 0);
        rt->pivot = Vector2(0.5f, 0);
        rt->sizeDelta = Vector2(0, 220);
        auto* bg = strip->AddComponent<Image>();
        bg->color = Color(0.08f, 0.08f, 0.1f, 0.92f);
        bg->raycastTarget = false;

        GameObject* label = GameObject::Create("Text", &strip->transform);
        auto* lrt = label->AddComponent<RectTransform>();
        lrt->Stretch();
        lrt->sizeDelta = Vector2(-60, -40); // margins inside the strip
        banner->text = label->AddComponent<Text>();
        banner->text->fontSize = 30;
        banner->text->color = Color(1, 0.9f, 0.55f, 1);
        DontDestroyOnLoad(root);
        instance = banner;
    }
    instance->gameObject()->SetActive(true);
    instance->text->text = message;
    instance->group->alpha = 1;
    instance->left_ = instance->seconds;
}

void NoticeBanner::Update() {
    left_ -= Time::unscaledDeltaTime;
    if (group) group->alpha = std::clamp(left_ / fadeSeconds, 0.0f, 1.0f);
    if (left_ <= 0) gameObject()->SetActive(false);
}

void NoticeBanner::OnDestroy() {
    if (instance == this) instance = nullptr;
}

} // namespace pj
