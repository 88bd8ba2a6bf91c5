// ScrollRect: drags its content RectTransform inside its own rect with the pointer, with
// inertia, clamped to the content bounds. normalizedPosition: 0 = bottom/left, 1 = top/right.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/vector.h"

namespace pj {

class RectTransform;

class ScrollRect : public Component {
public:
    RectTransform* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // fraction of velocity kept per second
    Vector2 velocity; // pixels per second
    Event<Vector2> onValueChanged; // normalized position

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
    // Drags by delta pixels (used by the pointer handling and tests).
    void DragBy(Vector2 delta);
    bool IsDragging() const { return dragging_; }

    void LateUpdate() override;

private:
    friend class Engine;
    friend struct EngineState;
    bool dragging_ = false;
};

} // namespace pj
