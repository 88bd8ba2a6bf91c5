// SoundManager: named effects.
#include "audio/sound_manager.h"

#include "data/configuration.h"
#include "mobile/mobile_services.h"

namespace pj {

// Keeps the first instance across scene loads, destroys the object of a later one, and passes
// effect names to the services layer while sound is on.
void SoundManager::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void SoundManager::OnDestroy() {
    // A destroyed duplicate must not clear the surviving instance.
    if (instance == this) instance = nullptr;
}

void SoundManager::PlaySingleSound(const std::string& name) {
    // Without a Configuration, sound counts as on.
    bool on = Configuration::instance ? Configuration::instance->soundIsOn : true;
    if (on) MobileServices::instance().PlaySfx(name, true);
}

} // namespace pj
