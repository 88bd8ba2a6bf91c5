// BootSplash: the title and loading look, shown from the very first frame (before the heavy
// start-up work) until the first scene is up, then faded out. A plain colour, the title and a
// moving bar: nothing here waits for fonts, scene values or the settings store.
// Deliberately no loading logic: the boot decides what opens; this only covers the wait.
#pragma once

#include "engine/color.h"
#include "engine/component.h"

namespace pj {

class Image;

class BootSplash : public Component {
public:
    // The colour of the first frame, before anything else can be drawn (the desktop clears
    // the window to it while the engine starts).
    // The top of the shell's backdrop, so the splash gives way to the loading screen seamlessly.
    static Color Background() { return Color::FromBytes(0x1B, 0x1F, 0x3B); }

    // Builds the splash on its own object that survives scene changes.
    static BootSplash* Create();

    void Update() override;

    float fadeSeconds = 0.35f; // unscaled: the first scene may start paused
    Image* bar = nullptr;

private:
    Routine FadeOut();
    bool leaving_ = false;
    float shown_ = 0;
};

} // namespace pj
