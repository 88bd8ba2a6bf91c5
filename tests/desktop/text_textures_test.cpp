// The text cache ages with time, not with frames: a caption not drawn for ten seconds gives
// its texture back at any frame rate, and one drawn every frame stays. Needs no window: without
// a painter the cache keeps its entries without textures.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/text_textures.h"

namespace pj::desktop {
namespace {

TEST(TextTextures, CaptionsNotDrawnForTenSecondsGoAtAnyFrameRate) {
    for (double fps : {30.0, 60.0, 144.0}) {
        TextTextures texts;
        TextTextures::Quad q;
        const int unused = static_cast<int>(TextTextures::kSweepFrom);
        // Frame `f` at `fps`; the keeper is drawn every frame, the others only in the first.
        auto frame = [&](int f) {
            texts.BeginFrame(f / fps);
            texts.Caption("keeper", 20, false, TextAnchor::MiddleCenter, q);
            if (f == 0)
                for (int i = 0; i < unused; ++i)
                    texts.Caption("caption " + std::to_string(i), 20, false, TextAnchor::MiddleCenter, q);
            texts.EndFrame();
        };
        int f = 0;
        for (; f / fps < 9.5; ++f) frame(f);
        EXPECT_EQ(texts.CachedTexts(), unused + 1) << fps << " fps: all kept before ten seconds";
        for (; f / fps < 12.5; ++f) frame(f);
        EXPECT_EQ(texts.CachedTexts(), 1) << fps << " fps: only the one still drawn is kept";
    }
}

} // namespace
} // namespace pj::desktop
