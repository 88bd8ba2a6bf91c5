// SoundManager: plays the named short effects through the services layer, when sound is on.
#pragma once

#include <string>

#include "engine/component.h"

namespace pj {

// Gives game code one shared place to play short effects by event. Each Play method passes its
// name field to PlaySingleSound, which checks the sound setting and forwards the name to the
// services layer. The names are plain fields, so an effect can be swapped without touching the
// callers.
class SoundManager : public Component {
public:
    // Null until Awake has run and again after that instance is destroyed, so callers have to test
    // it.
    static inline SoundManager* instance = nullptr;

    std::string gameButton = "click";
    std::string gameCompleted = "win";
    std::string star = "star";
    std::string die = "die";
    std::string select = "select";
    std::string coins = "coins";
    std::string impactExtend = "impactExtend";
    std::string buy = "buy";
    std::string checkPoint = "checkPoint";
    std::string diamond = "diamond";

    void Awake() override;
    void Start() override { StartRoutine(Settle()); }
    void OnDestroy() override;

    void PlaySingleSound(const std::string& name);
    void PlayGameButton() { PlaySingleSound(gameButton); }
    void PlayGameCompleted() { PlaySingleSound(gameCompleted); }
    void PlayStar() { PlaySingleSound(star); }
    void PlayDie() { PlaySingleSound(die); }
    void PlaySelect() { PlaySingleSound(select); }
    void PlayCheckPoint() { PlaySingleSound(checkPoint); }
    void PlayImpactExtend() { PlaySingleSound(impactExtend); }
    void PlayBuy() { PlaySingleSound(buy); }
    void PlayDiamond() { PlaySingleSound(diamond); }
    // Shares its effect with PlayCoins, so a new value in coins changes both.
    void PlayCollect() { PlaySingleSound(coins); }
    void PlayCoins() { PlaySingleSound(coins); }

private:
    Routine Settle() { co_await Wait::Seconds(2); } // the start-up wait, with no further effect
};

} // namespace pj
