// NoticeBanner: a message the player must see that no screen shows yet (settings that cannot be
// saved this session, a damaged settings file replaced): a strip along the bottom of the screen,
// over every scene, for some seconds of real time. It also goes through Util::ShowMessage, which
// opens the message popup when a home or play screen is there to hold it; the strip stays for
// the notices of the boot, which come before any screen exists.
#pragma once

#include <string>

#include "engine/component.h"

namespace pj {

class Text;
class CanvasGroup;

class NoticeBanner : public Component {
public:
    static inline NoticeBanner* instance = nullptr;

    // Shows `message` now (replacing one still shown), building the strip on first use.
    static void Show(const std::string& message);

    float seconds = 10; // how long a notice stays, unscaled
    float fadeSeconds = 0.5f;
    Text* text = nullptr;
    CanvasGroup* group = nullptr;

    void Update() override;
    void OnDestroy() override;

private:
    float left_ = 0;
};

} // namespace pj
