// Ball models: the character of each ball, built in code from smooth shapes in the colours the
// ball list gives. A model stands on its foot point (0, 0, 0), is about one unit across with its
// middle at y = 0.5 (the ball's own sphere; the run hangs it half a ball below the ball's
// centre), and faces -z, towards a camera that looks along +z as the run's camera does.
// Deliberately no behaviour: a model is parts (mesh, place, colours); scenes make objects of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh_picture.h"

namespace pj {

struct BallInfo;

using BallModel = std::vector<MeshPart>;

// The parts of `ball`'s character: its body first (one mesh in vertex colours), then any parts
// that glow (flames, lamps, the sparkle of a video ball). An unknown model name gives the plain ball.
BallModel BuildBallModel(const BallInfo& ball);
bool HasBallModel(std::string_view name);
const std::vector<std::string>& BallModelNames();

} // namespace pj
