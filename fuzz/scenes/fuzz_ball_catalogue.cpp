// Fuzzes the reading of the ball list: any text gives either a list that keeps its promises
// (ids 0, 1, 2 ... in order, a name key, a known model, a trail) or the one built-in ball with
// a reason; and the first balls of an accepted list build a body mesh that stays finite
// whatever colours they were given.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "scenes/ball_catalogue.h"
#include "scenes/ball_models/ball_models.h"
#include "tests/support/fuzz_check.h"

namespace {

bool Finite(pj::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        pj::Log::SetMinLevel(pj::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const pj::BallCatalogue cat = pj::BallCatalogue::Parse(text, &error);
    Check(!cat.balls.empty());
    if (!error.empty()) {
        Check(cat.balls.size() == 1 && cat.balls[0].model == "ball");
        return 0;
    }
    for (std::size_t i = 0; i < cat.balls.size(); ++i) {
        const pj::BallInfo& b = cat.balls[i];
        Check(b.id == static_cast<int>(i));
        Check(!b.nameKey.empty());
        Check(pj::HasBallModel(b.model));
        Check(!b.trail.colorKeys.empty());
    }
    for (std::size_t i = 0; i < cat.balls.size() && i < 2; ++i) {
        const pj::BallModel model = pj::BuildBallModel(cat.balls[i]);
        Check(!model.empty() && model[0].mesh);
        const pj::Bounds& bounds = model[0].mesh->GetBounds();
        Check(Finite(bounds.min) && Finite(bounds.max));
    }
    return 0;
}
