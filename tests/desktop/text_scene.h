// A screen of labels in the interface languages and mixed-script song names, each in a box:
// wrapped paragraphs (English, Arabic, Hebrew, Japanese, Thai, Korean, Russian), shrink-to-fit
// and ellipsis labels, a row of icons and labels with inline icons. Used by the text render
// test, the text screenshot tool and the text benchmark. Boxes are drawn faintly so a
// screenshot shows where each text must stay; `plain` leaves them out for pixel checks.
// Deliberately not one of the game's screens: those come from scenes/.
#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <string>
#include <vector>

namespace pj::desktop::testing {

struct TextSceneOptions {
    bool plain = false; // no box backgrounds, black behind everything (ink checks)
    int page = 0; // 0: languages, 1: song names, fits and icons
};

struct TextScene {
    struct Label {
        Text* text = nullptr;
        RectTransform* box = nullptr;
        std::string what;
    };
    std::vector<Label> labels;
    std::vector<Image*> icons;
    std::vector<RectTransform*> iconBoxes;
};

// Builds a camera and a canvas in the engine's active scene.
TextScene BuildTextScene(const TextSceneOptions& options);

} // namespace pj::desktop::testing
