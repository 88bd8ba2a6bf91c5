// UI layout: a RectTransform's screen rect from its anchors inside the parent's rect, scaled
// by the canvas factor. Canvas and CanvasGroup helpers live here too (they are tiny).
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace pj {

namespace {
// Turns anchors, pivot and offsets into screen pixels on demand: nothing is cached, so ScreenRect
// climbs the parents again on each call and sees the latest field values. Anchors take fractions
// of the parent's rect, while anchoredPosition and sizeDelta are multiplied by the canvas factor.
// An object holding a Canvas is the full screen and ends the climb.
Rect ScreenFull() { return {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)}; }

float ScaleFor(const GameObject* obj) {
    if (const Canvas* c = obj->GetComponentInParent<Canvas>()) return c->ScaleFactor();
    return 1;
}
} // namespace

float Canvas::ScaleFactor() const {
    float sx = referenceResolution.x > 0 ? static_cast<float>(Screen::width) / referenceResolution.x : 1;
    float sy = referenceResolution.y > 0 ? static_cast<float>(Screen::height) / referenceResolution.y : 1;
    // The smaller ratio keeps the reference area inside both axes: with 720x1280, a 1080x2400
    // screen gives min(1.5, 1.875) = 1.5.
    return std::min(sx, sy);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

Rect RectTransform::ScreenRect() const {
    const GameObject* obj = gameObject();
    if (obj->GetComponent<Canvas>()) return ScreenFull();
    // Stays the full screen when there is no parent, or when the parent has neither a Canvas nor a
    // RectTransform.
    Rect pr = ScreenFull();
    if (const Transform* p = transform().Parent()) {
        const GameObject* po = p->gameObject();
        if (po->GetComponent<Canvas>()) pr = ScreenFull();
        else if (const auto* prt = po->GetComponent<RectTransform>()) pr = prt->ScreenRect();
    }
    float k = ScaleFor(obj);
    Vector3 s = transform().localScale;
    float ax0 = pr.x + anchorMin.x * pr.width, ax1 = pr.x + anchorMax.x * pr.width;
    float ay0 = pr.y + anchorMin.y * pr.height, ay1 = pr.y + anchorMax.y * pr.height;
    float w = ((ax1 - ax0) + sizeDelta.x * k) * s.x;
    float h = ((ay1 - ay0) + sizeDelta.y * k) * s.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * k;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * k;
    // Stepping back from the pivot point by the scaled size makes localScale grow the rect around
    // its pivot.
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Vector2 RectTransform::RectSize() const {
    Rect r = ScreenRect();
    return {r.width, r.height};
}

float Graphic::EffectiveAlpha() const {
    float a = color.a;
    // Starts at the graphic's own object, so a CanvasGroup there counts too.
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (const auto* g = t->gameObject()->GetComponent<CanvasGroup>()) a *= g->alpha;
    return a;
}

} // namespace pj
