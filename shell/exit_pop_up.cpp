// ExitPopUp: quit on confirm.
#include "shell/exit_pop_up.h"

#include "audio/sound_manager.h"
#include "engine/platform/platform_services.h"

namespace pj {

void ExitPopUp::Confirm() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    Application::Quit();
}

} // namespace pj
