// BallController: the ball's contacts. A tile's trigger starts the next hop, judges the
// landing (perfect within Block_PerfectSize of the tile's x), counts the score and the streak;
// a decoy copy shatters. Also the hook the beat-sync report listens on.
#pragma once

#include <functional>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"

namespace pj {

class BallPhysicalController;
class MeshRenderer;
class ParticleSystem;
class Collider;
class Material;
struct Block;

class BallController : public Component {
public:
    static inline BallController* instance = nullptr;

    BallPhysicalController* ph = nullptr;
    MeshRenderer* mr = nullptr;
    int perfectCount = 0; // signed landing streak: +n perfect landings in a row, -n off-centre ones
    ParticleSystem* brokenEffect = nullptr;
    Transform* cTransform = nullptr;
    // Track index of the tile the ball last stood on; only the next one counts as a landing.
    // Grown or caption tiles can reach into their neighbours' space, and one touch-down would
    // otherwise land on two tiles at once and snap the ball back (or ahead) a tile. -1 = any.
    int lastLandedIndex = -1;

    // Called after every accepted tile landing (tests, the beat-sync report); empty by default.
    // Arguments: the tile, whether the landing was perfect, the hop's scheduled landing time
    // (trustTime) it replaced, the schedule origin (beginTime) that time counts from, and the
    // music position at the contact (read before the new hop, which may restart the music).
    std::function<void(const Block&, bool perfect, float landedTrust, float landedBegin, double contactMusic)> onLanded;
    // Called when a landing contact was refused as off schedule.
    std::function<void(const Block&)> onRefused;

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;
    void Reset() { perfectCount = 0; }
    // The ball's glow (emission colour): written to the ball material and to what the player
    // sees of the ball, the character model, whose own emission stays as a floor so a dark
    // glow never leaves it duller than it was made.
    void SetGlow(const Color& c);

private:
    void Land(Collider& other);
    // The character's materials and their own emission, gathered once (no allocation in play).
    std::vector<Material*> glowMaterials_;
    std::vector<Color> glowBase_;
};

} // namespace pj
