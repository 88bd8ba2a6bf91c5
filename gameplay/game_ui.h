// GameUI: the start panel that waits for the tap; its hint effects play while it is shown.
#pragma once

#include "engine/component.h"

namespace pj {

class ParticleSystem;

class GameUI : public Component {
public:
    struct HandEffect {
        ParticleSystem* left = nullptr;
        ParticleSystem* right = nullptr;
    } handEffect;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine StartHints();
};

} // namespace pj
