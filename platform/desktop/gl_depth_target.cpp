// GlDepthTarget: one framebuffer, one depth texture, no colour.
#include "platform/desktop/gl_depth_target.h"

#include "engine/log.h"

#include <algorithm>

namespace pj::desktop {

// Keeps one depth texture and its framebuffer at half the window size and makes them again
// whenever that size changes. Bind does the work and leaves the framebuffer bound for the caller.
// Release frees both and zeroes names and size, so the next Bind builds from nothing. A refused
// framebuffer sets failed_, which nothing here clears.
GlDepthTarget::~GlDepthTarget() { Release(); }

void GlDepthTarget::Release() {
    if (gl_ == nullptr) {
        return;
    }
    gl_->DeleteFramebuffers(1, &framebuffer_);
    gl_->DeleteTextures(1, &depth_);
    framebuffer_ = depth_ = 0;
    width_ = height_ = 0;
}

bool GlDepthTarget::Bind(const GlApi& gl, int windowWidth, int windowHeight) {
    if (failed_ || windowWidth <= 0 || windowHeight <= 0) {
        return false;
    }
    // Whole-number halves, held to at least 1: a 1281 by 1 window gives 640 by 1.
    const int w = std::max(1, windowWidth / 2), h = std::max(1, windowHeight / 2);
    if (framebuffer_ == 0 || w != width_ || h != height_) {
        Release();
        gl_ = &gl;
        gl.GenTextures(1, &depth_);
        gl.BindTexture(GL_TEXTURE_2D, depth_);
        // Depth is read texel for texel: never filtered.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.GenFramebuffers(1, &framebuffer_);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
        const GLenum none = GL_NONE;
        // There is no colour attachment, so colour drawing and reading are turned off; desktop GL
        // may call the framebuffer incomplete otherwise.
        gl.DrawBuffers(1, &none);
        gl.ReadBuffer(GL_NONE);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Back to the default framebuffer, so the caller is not left with the broken one
            // bound.
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            Log::Warn("Renderer: no depth-only framebuffer; particles keep hard edges against the scene");
            Release();
            failed_ = true;
            return false;
        }
        width_ = w;
        height_ = h;
    } else {
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }
    gl.Viewport(0, 0, width_, height_);
    return true;
}

} // namespace pj::desktop
