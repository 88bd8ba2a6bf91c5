// GlDepthTarget: a depth-only framebuffer at half the window's size, filled by a cheap depth
// pass of the opaque world, so particles can fade where they meet the scene (soft particles)
// while the window's own depth buffer keeps hiding them exactly behind geometry. Half size is
// plenty for a fade a third of a particle wide and costs a quarter of the pixels.
// Deliberately no drawing of its own: GlPainter decides what goes in.
#pragma once

#include "platform/desktop/gl_api.h"

namespace pj::desktop {

class GlDepthTarget {
public:
    GlDepthTarget() = default;
    ~GlDepthTarget();
    GlDepthTarget(const GlDepthTarget&) = delete;
    GlDepthTarget& operator=(const GlDepthTarget&) = delete;

    // Makes (or keeps) a target for a window of this size and binds it with its viewport;
    // false when the driver cannot, and particles then keep hard edges.
    bool Bind(const GlApi& gl, int windowWidth, int windowHeight);
    unsigned DepthTexture() const { return depth_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    void Release();

    const GlApi* gl_ = nullptr;
    int width_ = 0, height_ = 0;
    unsigned depth_ = 0, framebuffer_ = 0;
    bool failed_ = false; // once the driver refused, do not try every frame
};

} // namespace pj::desktop
