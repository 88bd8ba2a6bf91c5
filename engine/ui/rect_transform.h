// RectTransform: UI placement in pixels relative to the parent rect (the canvas is the
// screen). anchorMin/anchorMax pick a region of the parent (0..1), anchoredPosition moves the
// pivot from the anchor point, sizeDelta adds to the anchored region's size.
// The object's Transform is not used for UI layout (only its localScale).
#pragma once

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0; // origin bottom-left, pixels
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // Sets anchors to fill the parent with no offset.
    void Stretch();
    // The rect in screen pixels (bottom-left origin), through every parent RectTransform up to
    // the canvas, which covers the screen. Ignores rotation; applies localScale.
    Rect ScreenRect() const;
    // Width/height in pixels.
    Vector2 RectSize() const;
};

} // namespace pj
