// BlockController: the scene-side form of a tile, with the colour operations of Block.
#pragma once

#include "engine/component.h"
#include "gameplay/block.h"

namespace pj {

class BlockController : public Component {
public:
    Block block;
    void SetColor(Color c) { block.SetColor(c); }
    Color GetColor() const { return block.GetColor(); }
};

} // namespace pj
