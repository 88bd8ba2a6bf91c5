// ScrollRect: moves its content inside its own rect, clamped so the content never leaves a
// gap, with exponential inertia after a drag.
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/input.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace pj {

namespace {
float Scale(const ScrollRect& s) {
    const Canvas* c = s.gameObject()->GetComponentInParent<Canvas>();
    return c ? c->ScaleFactor() : 1.0f;
}
} // namespace

Vector2 ScrollRect::normalizedPosition() const {
    auto* self = GetComponent<RectTransform>();
    if (!content || !self) return {0, 1};
    Rect v = self->ScreenRect(), c = content->ScreenRect();
    float rx = c.width - v.width, ry = c.height - v.height;
    float nx = rx > 0 ? (v.x - c.x) / rx : 0;
    float ny = ry > 0 ? (v.y - c.y) / ry : 1;
    return {std::clamp(nx, 0.0f, 1.0f), std::clamp(ny, 0.0f, 1.0f)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    auto* self = GetComponent<RectTransform>();
    if (!content || !self) return;
    Rect v = self->ScreenRect(), c = content->ScreenRect();
    float k = Scale(*this);
    p.x = std::clamp(p.x, 0.0f, 1.0f);
    p.y = std::clamp(p.y, 0.0f, 1.0f);
    if (horizontal && c.width > v.width) content->anchoredPosition.x += ((v.x - p.x * (c.width - v.width)) - c.x) / k;
    if (vertical && c.height > v.height) content->anchoredPosition.y += ((v.y - p.y * (c.height - v.height)) - c.y) / k;
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::DragBy(Vector2 delta) {
    auto* self = GetComponent<RectTransform>();
    if (!content || !self) return;
    float k = Scale(*this);
    if (horizontal) content->anchoredPosition.x += delta.x / k;
    if (vertical) content->anchoredPosition.y += delta.y / k;
    // Clamp: content edges may not come inside the viewport edges.
    Rect v = self->ScreenRect(), c = content->ScreenRect();
    if (horizontal) {
        float minX = v.x + v.width - c.width, maxX = v.x;
        if (c.width <= v.width) minX = maxX = v.x;
        float x = std::clamp(c.x, std::min(minX, maxX), std::max(minX, maxX));
        content->anchoredPosition.x += (x - c.x) / k;
    }
    if (vertical) {
        float minY = v.y, maxY = v.y + v.height - c.height;
        // Content taller than the view: its bottom may go from the view's bottom downwards.
        if (c.height > v.height) {
            minY = v.y + v.height - c.height;
            maxY = v.y;
        } else {
            minY = maxY = v.y + v.height - c.height; // short content sticks to the top
        }
        float y = std::clamp(c.y, minY, maxY);
        content->anchoredPosition.y += (y - c.y) / k;
    }
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::LateUpdate() {
    // The mouse wheel moves the content under the pointer at once and ends any fling.
    if (const float wheel = Input::ScrollDelta(); wheel != 0 && !dragging_) {
        auto* self = GetComponent<RectTransform>();
        if (self && self->ScreenRect().Contains(Input::PointerPosition())) {
            velocity = {};
            DragBy({0, wheel * Scale(*this)});
            return;
        }
    }
    if (dragging_ || !inertia) return;
    float dt = Time::unscaledDeltaTime;
    if (std::fabs(velocity.x) < 1 && std::fabs(velocity.y) < 1) {
        velocity = {};
        return;
    }
    DragBy(velocity * dt);
    float keep = std::pow(decelerationRate, dt);
    velocity = velocity * keep;
}

} // namespace pj
