// Graphic, Image and Text: UI drawables. Colour alpha multiplies with every CanvasGroup above.
// Image can be filled (fillAmount 0..1, horizontal or radial in the renderer's own way).
// Text wraps in its rect; fonts are the renderer's concern.
#pragma once

#include <string>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/render/text3d.h"

namespace pj {

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true; // blocks the pointer from what is below
    // color.a times the alpha of every CanvasGroup above.
    float EffectiveAlpha() const;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::string sprite; // sprite name ("" = plain rectangle)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool preserveAspect = false;
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    Text() { raycastTarget = false; }
};

} // namespace pj
