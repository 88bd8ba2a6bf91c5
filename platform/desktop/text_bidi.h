// TextBidi: the embedding levels of a paragraph through FriBidi (the Unicode bidirectional
// algorithm, paired brackets included) and the visual order of a line's runs from their levels.
// Deliberately no shaping and no mirroring: HarfBuzz mirrors brackets inside right-to-left runs.
#pragma once

#include "engine/ui/graphic.h"

#include <cstdint>
#include <vector>

namespace pj::desktop {

class TextBidi {
public:
    // One level per code point into `levels` (even: left to right). Auto takes the direction
    // from the first strong letter, or `neutralRtl` when the paragraph has none (digits only).
    // Returns whether the paragraph runs right to left.
    bool Resolve(const char32_t* cps, int n, TextDirection direction, bool neutralRtl, std::vector<std::uint8_t>& levels);

private:
    std::vector<std::uint32_t> types_;
    std::vector<std::uint32_t> bracketTypes_;
    std::vector<signed char> levels_;
};

// Rule L2: the left-to-right order of runs whose levels are given in logical order.
void VisualOrder(const std::uint8_t* levels, int count, std::vector<int>& order);

} // namespace pj::desktop
