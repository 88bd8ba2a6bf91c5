// GLSL sources of the painter's programs (bodies only: GlPainter puts the GL 3.3 core or
// ES 3.0 version line and any defines in front). Lit meshes, shaped and plain quads, and the
// particle billboards, hard or soft against the scene's depth.
// Deliberately text only: compiling and uniforms are GlPainter's.
#pragma once

namespace pj::desktop::shaders {

extern const char* const kLitVs;
extern const char* const kLitFs;
extern const char* const kLitPointsFs;
extern const char* const kFlatVs;
extern const char* const kFlatFs;
extern const char* const kSolidFs;
extern const char* const kTexturedFs;
extern const char* const kPartVs;
extern const char* const kPartFs;
extern const char* const kSoftPartFs;
extern const char* const kDepthVs;
extern const char* const kDepthFs;

} // namespace pj::desktop::shaders
