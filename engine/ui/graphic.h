// Graphic, Image and Text: UI drawables. Colour alpha multiplies with every CanvasGroup above.
// Image can be filled (fillAmount 0..1, horizontal or radial in the renderer's own way) or show
// a named icon (engine/ui/icons.h). Text says how it wants to sit in its rect (wrap, alignment,
// fit, line spacing, direction); fonts, shaping and line breaking are the renderer's concern, so
// the headless backend only keeps these values.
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
    // A named icon (IsIconName) drawn in `color`, as large as fits the rect, instead of the
    // sprite. When the interface reads right to left, icons that point (back) point the other way.
    std::string icon;
};

// What a label does with text larger than its rect.
enum class TextOverflow {
    Overflow, // draw it all, past the rect
    ShrinkToFit, // a smaller size, down to minFontSize; whatever still does not fit ends in an ellipsis
    Ellipsis, // keep the lines that fit and end the last one with an ellipsis
};

// Paragraph direction. Auto takes it from the first strong letter of each paragraph, so an
// Arabic or Hebrew song name reads right to left inside an English screen.
enum class TextDirection { Auto, LeftToRight, RightToLeft };

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = true; // break lines inside the rect's width
    TextOverflow overflow = TextOverflow::Overflow;
    int minFontSize = 14; // ShrinkToFit goes no smaller
    float lineSpacing = 1; // times the font's line height
    TextDirection direction = TextDirection::Auto;
    // Left and right anchors read as start and end of the paragraph: a right-to-left paragraph
    // anchored left sits at the right edge. Off, anchors are where they say.
    bool alignByDirection = false;
    // "<icon=NAME>" draws the named icon inline at the text size. Off for texts that come from
    // outside (song and file names), which are shown exactly as they are.
    bool richText = true;
    // BCP-47 tag of the text ("ja", "zh-Hant"; "" = interfaceLanguage): picks the regional Han
    // glyphs and the language's line-break rules.
    std::string language;
    // The interface language's tag, set when the player's language changes (see LanguageTag).
    static inline std::string interfaceLanguage = "en";
    Text() { raycastTarget = false; }
};

} // namespace pj
