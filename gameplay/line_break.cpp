// LineBreak: caption text and fly-away.
#include "gameplay/line_break.h"

#include "audio/sound_manager.h"
#include "engine/physics/collider.h"
#include "engine/render/text3d.h"
#include "engine/time.h"

namespace pj {

// Remembers the caption's place, then on a touch by the object named "Ball", or a direct
// StartHide, flies it along negative z at 20 units a second for half a second, puts it back and
// deactivates it.
void LineBreak::Awake() {
    if (!text) text = GetComponentInChildren<Text3D>(true);
    originalPosition = transform().localPosition;
}

void LineBreak::SetText(const std::string& t) {
    if (text) text->text = t;
}

void LineBreak::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->name == "Ball") StartHide();
}

void LineBreak::StartHide() {
    // The flag keeps a second touch from starting another flight on top of the first.
    if (isHiding || !gameObject()->IsActiveInHierarchy()) return;
    StartRoutine(Hide());
}

Routine LineBreak::Hide() {
    if (SoundManager::instance) SoundManager::instance->PlaySingleSound("checkPoint");
    isHiding = true;
    float t = 0;
    while (t < 0.5f) {
        transform().localPosition += Vector3(0, 0, -20 * Time::deltaTime);
        t += Time::deltaTime;
        co_await Wait::NextFrame();
    }
    transform().localPosition = originalPosition;
    gameObject()->SetActive(false); // ends this routine, which is done
}

} // namespace pj
