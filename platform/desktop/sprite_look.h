// SpriteLook: how a sprite name is drawn, since the game ships no images. Names are read as:
//   ""                        a plain rectangle in the graphic's colour
//   "gradient:#RRGGBB:#RRGGBB" a vertical gradient, top colour then bottom colour
//   names containing "circle", "disc", "dot", "ball"  a disc
//   names containing "round", "button", "panel", "popup"  a rectangle with rounded corners
//   names containing "diamond", "gem"                 a square turned 45 degrees
//   names containing "star"                           a five-pointed star
//   names containing "ring"                           a ring (a disc with a hole)
//   names containing "tree", "triangle", "arrow"      an upright triangle
//   names containing "fire", "flame"                  a disc with a warm gradient
//   anything else             a plain rectangle
// Matching is case-insensitive. Deliberately no files: every look is a shape and colours.
#pragma once

#include "engine/color.h"

#include <string_view>

namespace pj::desktop {

struct SpriteLook {
    enum class Shape { Rect, Rounded, Disc, Diamond, Star, Triangle, Ring } shape = Shape::Rect;
    bool gradient = false;
    Color top = Color::white();
    Color bottom = Color::white();
};

SpriteLook ParseSpriteLook(std::string_view name);

} // namespace pj::desktop
