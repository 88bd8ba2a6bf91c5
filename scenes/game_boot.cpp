// Placeholder boot until the scene builders land: keeps callers linking.
#include "scenes/game_boot.h"

namespace pj {

void BootGame(Engine&, const GameOptions&) {}

RunResult RunHeadlessGame(const HeadlessRunOptions&) {
    RunResult r;
    r.error = "game not built yet";
    return r;
}

} // namespace pj
