// Calibration dialog layout: the flashing disc is also where the player taps.
#include "scenes/calibration_popup.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "scenes/ui_kit.h"
#include "shell/audio_calibration.h"
#include "shell/rtl_mirror.h"

namespace pj {

// Builds the audio offset dialog as a tree of nodes under a parentless root and hands its parts to
// the AudioCalibration component on that root. The component holds raw pointers to the value and
// status texts, the flash image and the tap area, and the buttons call back into it to start,
// reset and close. Sharing one root ties the lifetime of the nodes to that of the component that
// points at them.
GameObject* BuildCalibrationPopup() {
    using namespace ui;
    GameObject* root = FillNode(nullptr, "AudioCalibration");
    GameObject* bgObj = FillNode(root, "Bg");
    auto* bg = bgObj->AddComponent<Image>();
    bg->color = colors::kDim;
    GameObject* window = Panel(root, "Window", {}, {640, 900})->gameObject();
    auto* p = root->AddComponent<AudioCalibration>();
    p->bg = bg;
    p->bgAlpha = colors::kDim.a;
    p->panel = RectOf(window);
    Title(window, "AUDIO_OFFSET", 380);
    p->value = Label(window, "Value", "", sizes::kTitleFont, {0, 300}, {400, 70}, colors::kAccent);
    p->value->bold = true;
    p->status = Label(window, "Status", "", sizes::kBodyFont, {0, 215}, {560, 90}, colors::kTextDim);
    // The pad is 320 wide and the flash 300, which leaves a rim of 10 around it. The pad's own
    // image is what takes the touch: the flash and the icon lie on top of it and would catch the
    // taps if their raycastTarget stayed on.
    GameObject* pad = Node(window, "TapArea", {0.5f, 0.5f}, {0, -10}, {320, 320});
    auto* ring = pad->AddComponent<Image>();
    ring->sprite = "circle";
    ring->color = colors::kRow;
    p->tapArea = pad;
    GameObject* flash = Node(pad, "Flash", {0.5f, 0.5f}, {}, {300, 300});
    p->flash = flash->AddComponent<Image>();
    p->flash->sprite = "circle";
    p->flash->color = colors::kAccent.WithAlpha(0);
    p->flash->raycastTarget = false;
    GameObject* icon = Node(pad, "Icon", {0.5f, 0.5f}, {}, {110, 110});
    auto* im = icon->AddComponent<Image>();
    im->icon = "timer";
    im->color = colors::kText;
    im->raycastTarget = false;
    Button* start = ActionButton(window, "Start", "play", "START", {-140, -290}, ButtonStyle::Primary, {260, sizes::kButtonH});
    start->onClick.AddListener([p] { p->StartRun(); });
    Button* reset =
        ActionButton(window, "Reset", "refresh", "RESET", {140, -290}, ButtonStyle::Secondary, {260, sizes::kButtonH});
    reset->onClick.AddListener([p] { p->Reset(); });
    start->gameObject()->AddComponent<RtlMirror>();
    reset->gameObject()->AddComponent<RtlMirror>();
    CloseButton(window)->onClick.AddListener([p] { p->Close(); });
    return root;
}

} // namespace pj
