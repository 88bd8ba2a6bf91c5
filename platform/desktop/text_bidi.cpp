// TextBidi: FriBidi levels and run reordering.
#include "platform/desktop/text_bidi.h"

#include <fribidi.h>

#include <algorithm>

namespace pj::desktop {

// Works out which way each character of a paragraph runs and in what order a line's runs are
// drawn. Resolve classifies the characters, settles the base direction and has FriBidi compute the
// levels, using member buffers that are reused between calls. VisualOrder is independent of that
// state: it takes one level per run and yields the drawing order.
bool TextBidi::Resolve(const char32_t* cps, int n, TextDirection direction, bool neutralRtl, std::vector<std::uint8_t>& levels) {
    // The buffers are declared with plain integer types and cast to FriBidi's below, which holds
    // only while the sizes agree.
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t) && sizeof(FriBidiCharType) == sizeof(std::uint32_t) &&
                  sizeof(FriBidiBracketType) == sizeof(std::uint32_t) && sizeof(FriBidiLevel) == sizeof(signed char));
    levels.assign(static_cast<std::size_t>(n), 0);
    types_.resize(static_cast<std::size_t>(n));
    bracketTypes_.resize(static_cast<std::size_t>(n));
    levels_.resize(static_cast<std::size_t>(n));
    if (n == 0) {
        return direction == TextDirection::RightToLeft || (direction == TextDirection::Auto && neutralRtl);
    }
    const auto* str = reinterpret_cast<const FriBidiChar*>(cps);
    auto* types = reinterpret_cast<FriBidiCharType*>(types_.data());
    auto* brackets = reinterpret_cast<FriBidiBracketType*>(bracketTypes_.data());
    fribidi_get_bidi_types(str, n, types);
    fribidi_get_bracket_types(str, n, types, brackets);
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (direction == TextDirection::LeftToRight) {
        base = FRIBIDI_PAR_LTR;
    } else if (direction == TextDirection::RightToLeft) {
        // With no strong letter the caller's neutralRtl decides. Otherwise base stays neutral, and
        // FriBidi finds the direction itself and writes it back into base.
        base = FRIBIDI_PAR_RTL;
    } else if (fribidi_get_par_direction(types, n) == FRIBIDI_PAR_ON) {
        base = neutralRtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    }
    if (fribidi_get_par_embedding_levels_ex(types, brackets, n, &base, levels_.data()) == 0) {
        // Out of memory inside FriBidi: draw it in logical order rather than not at all.
        const std::uint8_t l = FRIBIDI_IS_RTL(base) ? 1 : 0;
        std::fill(levels.begin(), levels.end(), l);
        return l == 1;
    }
    for (int i = 0; i < n; ++i) {
        // Clamped at 0 because a negative level would become a large unsigned one: -1 would turn
        // into 255.
        levels[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::max<signed char>(0, levels_[static_cast<std::size_t>(i)]));
    }
    return FRIBIDI_IS_RTL(base);
}

// Fills order so that order[i] is the logical index of the run drawn at place i from the left.
// Levels {1, 2, 2} start as 0 1 2; level 2 reverses the last two to 0 2 1, then level 1 reverses
// all to 1 2 0, so the two left-to-right runs keep their own order.
void VisualOrder(const std::uint8_t* levels, int count, std::vector<int>& order) {
    order.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<std::size_t>(i)] = i;
    }
    if (count < 2) {
        return;
    }
    // With no odd level lowestOdd stays 255, the loop below does not run, and the order stays
    // logical.
    std::uint8_t highest = 0, lowestOdd = 255;
    for (int i = 0; i < count; ++i) {
        highest = std::max(highest, levels[i]);
        if (levels[i] & 1) {
            lowestOdd = std::min(lowestOdd, levels[i]);
        }
    }
    // From the highest level down to the lowest odd one, reverse every stretch at or above it.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (int i = 0; i < count;) {
            // Levels are looked up through order, since earlier passes may already have moved the
            // runs.
            if (levels[order[static_cast<std::size_t>(i)]] < level) {
                ++i;
                continue;
            }
            int j = i;
            while (j < count && levels[order[static_cast<std::size_t>(j)]] >= level) {
                ++j;
            }
            std::reverse(order.begin() + i, order.begin() + j);
            i = j;
        }
    }
}

} // namespace pj::desktop
