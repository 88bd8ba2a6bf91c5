// Canvas: root of a UI tree drawn over the world in screen space; higher sortingOrder draws
// on top and gets pointer input first. CanvasGroup fades and blocks a subtree.
#pragma once

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Layout is done at this resolution and scaled to the screen height (portrait game).
    Vector2 referenceResolution{720, 1280};
    // Pixels of screen per reference pixel, from the platform screen size.
    float ScaleFactor() const;
};

class CanvasGroup : public Component {
public:
    float alpha = 1; // multiplies every graphic below
    bool interactable = true; // false: buttons below ignore clicks
    bool blocksRaycasts = true;
};

} // namespace pj
