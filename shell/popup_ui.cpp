// PopupUI: show and hide routines, the live-dialog list.
#include "shell/popup_ui.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace pj {

namespace {
// Runs a dialog from activation to removal: OnEnable starts ShowRoutine, and a close ends in Hide,
// which starts HideRoutine. closing_ ties them together: Hide sets it, further closes then return
// early, and OnEnable clears it so a deactivated dialog can be shown again. Awake and OnDestroy
// keep the raw pointers in live_ current, so subclasses overriding them must call the base
// versions.
constexpr float kShowSeconds = 0.3f;
}

// The curve alone would reach only 1 - 2^-10, about 0.999, so t >= 1 returns exactly 1 and the
// panel lands on its target.
float EaseOutExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float EaseInExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }

void PopupUI::Awake() {
    live_.push_back(this);
    if (!panel)
        if (GameObject* w = gameObject()->Find("Window")) panel = w->GetComponent<RectTransform>();
}

void PopupUI::OnEnable() {
    closing_ = false;
    if (location != LOCATION_NAME::POPUP_CLOSE && Configuration::instance)
        Configuration::instance->SetCurrentLocation(location, true);
    StartRoutine(ShowRoutine());
}

void PopupUI::OnDestroy() { live_.erase(std::remove(live_.begin(), live_.end(), this), live_.end()); }

bool PopupUI::IsOpen() const { return gameObject()->IsActiveInHierarchy() && !closing_ && !IsDestroying(); }

PopupUI* PopupUI::FindOpen(std::string_view name) {
    for (PopupUI* p : live_)
        if (p->popupName == name && p->IsOpen()) return p;
    return nullptr;
}

void PopupUI::Close() {
    if (closing_ || !gameObject()->IsActiveInHierarchy()) return;
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::POPUP_CLOSE, true);
    Hide();
}

void PopupUI::Hide() {
    if (closing_ || !gameObject()->IsActiveInHierarchy()) return;
    closing_ = true;
    StartRoutine(HideRoutine());
}

void PopupUI::MovePanel(float fromY, float toY, bool easeOut) {
    RectTransform* rt = panel ? panel : GetComponent<RectTransform>();
    if (!rt) return;
    GameObject* target = rt->gameObject();
    // The start position is set now rather than at the tween's first step. Sliding from 820 to 0
    // with ease-out, t = 0.5 gives 1 - 2^-5 = 0.96875, so y is 25.625.
    rt->anchoredPosition.y = fromY;
    Ref<RectTransform> ref(rt);
    Tween::Value(target, 0, 1, kShowSeconds, [ref, fromY, toY, easeOut](float t) {
        // The panel is looked up through ref at each step, and the write is skipped once Get
        // returns null.
        if (RectTransform* r = ref.Get())
            r->anchoredPosition.y = fromY + (toY - fromY) * (easeOut ? EaseOutExpo(t) : EaseInExpo(t));
    }).SetIgnoreTimeScale(true);
}

Routine PopupUI::ShowRoutine() {
    if (bg) {
        bg->color.a = 0;
        Tween::Alpha(bg, bgAlpha, kShowSeconds).SetIgnoreTimeScale(true);
    }
    if (panel) panel->gameObject()->SetActive(true);
    if (type == PopupAnimation::SLIDEDOWN) MovePanel(moveY, 0, true);
    co_await Wait::Realtime(kShowSeconds);
}

Routine PopupUI::HideRoutine() {
    // FADEIN has no slide, so its panel vanishes at once and only the backdrop fades.
    if (type == PopupAnimation::FADEIN && panel) panel->gameObject()->SetActive(false);
    if (bg) Tween::Alpha(bg, 0, kShowSeconds).SetIgnoreTimeScale(true);
    if (type == PopupAnimation::SLIDEDOWN) {
        RectTransform* rt = panel ? panel : GetComponent<RectTransform>();
        MovePanel(rt ? rt->anchoredPosition.y : 0, moveY, false);
    }
    // This wait matches the tweens' length and also ignores time scale, so the object is removed
    // after the animation, even in a paused run.
    co_await Wait::Realtime(kShowSeconds);
    if (destroyOnClose) Destroy(gameObject());
    else gameObject()->SetActive(false);
}

} // namespace pj
