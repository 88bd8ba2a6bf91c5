// GLSL sources of the painter's programs (bodies only: GlPainter puts the GL 3.3 core or
// ES 3.0 version line and any defines in front). Lit meshes, shaped and plain quads, and the
// particle billboards.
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

} // namespace pj::desktop::shaders
