// RunHud: what the run asks of the top bar, a screen above it: the score display and the
// diamond counter every payment goes through. TopBar implements it and is `instance` while it
// lives; with no top bar in the scene there is none (nullptr).
#pragma once

#include "model/analytic_types.h"

namespace pj {

class RunHud {
public:
    static inline RunHud* instance = nullptr;

    virtual void UpdateDiamond(int change, Income_Type type) = 0;
    virtual void UpdateScore(int score) = 0;
    virtual void GamePrepare() = 0;

protected:
    ~RunHud() = default;
};

} // namespace pj
