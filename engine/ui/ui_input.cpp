// Pointer handling for UI: the topmost raycast target under a press picks the button and the
// scroll view it belongs to; a release over the same button clicks it unless the press turned
// into a drag (more than kDragThreshold pixels).
#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/platform/input.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace pj {

namespace {

constexpr float kDragThreshold = 10;

// Last-drawn first: children after their parent, later siblings over earlier ones.
GameObject* HitIn(GameObject* obj, Vector2 p, bool isRoot) {
    if (!obj->IsActiveInHierarchy() || obj->IsDestroying()) return nullptr;
    if (!isRoot && obj->GetComponent<Canvas>()) return nullptr; // nested canvases raycast on their own
    if (auto* g = obj->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return nullptr;
    // A scroll view's content outside its rect is not on screen, so it takes no touch.
    if (obj->GetComponent<ScrollRect>())
        if (auto* rt = obj->GetComponent<RectTransform>(); rt && !rt->ScreenRect().Contains(p)) return nullptr;
    const auto& kids = obj->transform.Children();
    for (size_t i = kids.size(); i-- > 0;)
        if (GameObject* hit = HitIn(kids[i]->gameObject(), p, false)) return hit;
    if (auto* gr = obj->GetComponent<Graphic>(); gr && gr->raycastTarget && gr->IsActiveAndEnabled()) {
        if (auto* rt = obj->GetComponent<RectTransform>(); rt && rt->ScreenRect().Contains(p)) return obj;
    }
    return nullptr;
}

GameObject* Raycast(Vector2 p) {
    std::vector<Canvas*> canvases;
    for (Component* c : Engine::Current().ComponentsOfType<Canvas>()) {
        auto* cv = static_cast<Canvas*>(c);
        if (cv->IsActiveAndEnabled() && !cv->IsDestroying()) canvases.push_back(cv);
    }
    // Higher sorting order first; among equals the later made is on top.
    std::sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder > b->sortingOrder : a->InstanceId() > b->InstanceId();
    });
    for (Canvas* cv : canvases)
        if (GameObject* hit = HitIn(cv->gameObject(), p, true)) return hit;
    return nullptr;
}

template <class T>
T* UpFrom(GameObject* obj) {
    for (Transform* t = obj ? &obj->transform : nullptr; t; t = t->Parent())
        if (T* c = t->gameObject()->GetComponent<T>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

} // namespace

void EngineState::UiPointerStep() {
    const PointerSample& ps = Input::frame_;
    if (ps.wentDown) {
        GameObject* hit = Raycast(ps.position);
        pressedButton = Ref<Button>(UpFrom<Button>(hit));
        pressedScroll = Ref<ScrollRect>(UpFrom<ScrollRect>(hit));
        pressPosition = lastPointer = ps.position;
        dragCancelsClick = false;
        if (ScrollRect* s = pressedScroll.Get()) s->velocity = {};
    }
    if (ScrollRect* s = pressedScroll.Get(); s && (ps.held || ps.wentUp)) {
        Vector2 delta = ps.position - lastPointer;
        if (!dragCancelsClick && (ps.position - pressPosition).Magnitude() > kDragThreshold) {
            dragCancelsClick = true;
            s->dragging_ = true;
        }
        if (s->dragging_ && (delta.x != 0 || delta.y != 0)) {
            s->DragBy(delta);
            float dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60;
            s->velocity = delta / dt;
        }
    }
    lastPointer = ps.position;
    if (ps.wentUp) {
        if (Button* b = pressedButton.Get(); b && !dragCancelsClick) {
            GameObject* hit = Raycast(ps.position);
            if (UpFrom<Button>(hit) == b) b->Click();
        }
        if (ScrollRect* s = pressedScroll.Get()) s->dragging_ = false;
        pressedButton.Reset();
        pressedScroll.Reset();
    }
}

} // namespace pj
