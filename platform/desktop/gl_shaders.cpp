// GLSL sources of the painter's programs; the version line and defines come from GlPainter.
#include "platform/desktop/gl_shaders.h"

namespace pj::desktop::shaders {

// Lit meshes. Sun and ambient are worked out per vertex: the boxes are flat-shaded (one
// normal per face), so this is exact for them and costs the software rasteriser nothing per
// pixel. Fog takes the interpolated eye vector, so it stays radial and exact on the long
// ground slabs. Point lights are the only per-pixel lighting and get their own program,
// used just for meshes a light actually reaches (the CPU checks the mesh's box).
const char* const kLitVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_normal;
uniform mat4 u_viewProj;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_ambient;
uniform vec3 u_sunDir;
uniform vec3 u_sun;
uniform vec3 u_eye;
out vec3 v_toEye;
out vec3 v_normal;
out vec3 v_base;
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    vec3 n = normalize(mat3(u_normal) * a_normal);
    v_toEye = w.xyz - u_eye;
    v_normal = n;
    v_base = u_color.rgb * (u_ambient + u_sun * max(dot(n, -u_sunDir), 0.0)) + u_emission;
    gl_Position = u_viewProj * w;
}
)";

const char* const kLitFs = R"(
in vec3 v_toEye;
in vec3 v_base;
uniform float u_alpha;
uniform vec4 u_fog;
uniform vec2 u_fogRange;
layout(location = 0) out vec4 o_color;
void main() {
    float f = clamp(length(v_toEye) * u_fogRange.x + u_fogRange.y, 0.0, 1.0);
    o_color = vec4(mix(v_base, u_fog.rgb, f * u_fog.a), u_alpha);
}
)";

const char* const kLitPointsFs = R"(
in vec3 v_toEye;
in vec3 v_normal;
in vec3 v_base;
uniform vec4 u_color;
uniform float u_alpha;
uniform vec4 u_pointPos[4];
uniform vec4 u_pointColor[4];
uniform int u_pointCount;
uniform vec3 u_eye;
uniform vec4 u_fog;
uniform vec2 u_fogRange;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    vec3 world = v_toEye + u_eye;
    vec3 light = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= u_pointCount) break;
        vec3 d = u_pointPos[i].xyz - world;
        float dist = length(d);
        float att = clamp(1.0 - dist / u_pointPos[i].w, 0.0, 1.0);
        light += u_pointColor[i].rgb * att * att * (0.35 + 0.65 * max(dot(n, d / max(dist, 1e-4)), 0.0));
    }
    vec3 c = v_base + u_color.rgb * light;
    float f = clamp(length(v_toEye) * u_fogRange.x + u_fogRange.y, 0.0, 1.0);
    o_color = vec4(mix(c, u_fog.rgb, f * u_fog.a), u_alpha);
}
)";

const char* const kFlatVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_mvp;
uniform vec4 u_uv;
out vec2 v_uv;
out vec2 v_local;
void main() {
    v_local = a_uv;
    v_uv = u_uv.xy + a_uv * u_uv.zw;
    gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

// Shaped quads. Every shape, the texture and the radial fill are compile-time switches
// (SHAPE, TEX, FILL) rather than uniform branches: the software rasteriser runs both sides of
// a branch on every pixel, texture fetches and trigonometry included.
const char* const kFlatFs = R"(
in vec2 v_uv;
in vec2 v_local;
uniform vec4 u_color;
uniform vec4 u_color2;
uniform sampler2D u_tex;
uniform float u_corner;
uniform vec2 u_size;
uniform float u_fill;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = mix(u_color2, u_color, v_local.y);
#if TEX
    c *= texture(u_tex, v_uv);
#endif
    vec2 p = (v_local - 0.5) * u_size;
    float edge = 1.0;
    // Pixels per unit of p, so edges stay one pixel soft in 2D and in the world alike.
    float aa = max(fwidth(p.x), 1e-4);
    float r = 0.5 * min(u_size.x, u_size.y);
#if SHAPE == 1
    vec2 q = abs(p) - (0.5 * u_size - vec2(u_corner));
    float d = length(max(q, 0.0)) - u_corner;
    edge = clamp(0.5 - d / aa, 0.0, 1.0);
#elif SHAPE == 2
    edge = clamp((r - length(p)) / aa + 0.5, 0.0, 1.0);
#elif SHAPE == 3
    // Five-pointed star: the rim swings between inner and outer radius with the angle.
    float sa = atan(p.x, p.y);
    float rim = r * (0.45 + 0.55 * pow(abs(cos(2.5 * sa)), 4.0));
    edge = clamp((rim - length(p)) / aa + 0.5, 0.0, 1.0);
#elif SHAPE == 4
    // Upright triangle filling the rect (trees, arrows).
    float half_w = 0.5 * (1.0 - v_local.y) * u_size.x;
    edge = clamp((half_w - abs(p.x)) / aa + 0.5, 0.0, 1.0);
#elif SHAPE == 5
    // A ring, its band a quarter of the radius (the landing ring).
    float dist = length(p);
    edge = clamp((r - dist) / aa + 0.5, 0.0, 1.0) * clamp((dist - 0.75 * r) / aa + 0.5, 0.0, 1.0);
#endif
#if FILL
    // Clockwise from the top, as a countdown ring empties.
    float a = atan(p.x, p.y);
    if (a < 0.0) a += 6.2831853;
    if (a > u_fill * 6.2831853) discard;
#endif
    c.a *= edge;
    if (c.a <= 0.002) discard;
    o_color = c;
}
)";

// The common cases, kept as plain as possible: a flat or gradient fill (backdrops, bars) and
// a tinted texture (texts). No shape, no derivatives, no discard.
const char* const kSolidFs = R"(
in vec2 v_uv;
in vec2 v_local;
uniform vec4 u_color;
uniform vec4 u_color2;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = mix(u_color2, u_color, v_local.y);
}
)";

const char* const kTexturedFs = R"(
in vec2 v_uv;
in vec2 v_local;
uniform vec4 u_color;
uniform vec4 u_color2;
uniform sampler2D u_tex;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = mix(u_color2, u_color, v_local.y) * texture(u_tex, v_uv);
}
)";

const char* const kPartVs = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 3) in vec4 i_center;
layout(location = 4) in vec4 i_color;
layout(location = 5) in float i_floor;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
out float v_aboveFloor;
void main() {
    v_corner = a_corner;
    v_color = i_color;
    vec3 w = i_center.xyz + (u_right * a_corner.x + u_up * a_corner.y) * i_center.w;
    // Height over the surface under the disc, in thirds of the disc's size: 0 on it, 1 clear.
    v_aboveFloor = (w.y - i_floor) / max(0.35 * i_center.w, 0.05);
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

// A soft disc that fades out towards the surface under it: where the depth test starts to cut
// the billboard, the fade has already reached zero, so no straight edge shows.
const char* const kPartFs = R"(
in vec2 v_corner;
in vec4 v_color;
in float v_aboveFloor;
layout(location = 0) out vec4 o_color;
void main() {
    float d = length(v_corner) * 2.0;
    float a = v_color.a * clamp((1.0 - d) * 3.0, 0.0, 1.0) * clamp(v_aboveFloor, 0.0, 1.0);
    if (a <= 0.002) discard;
    o_color = vec4(v_color.rgb, a);
}
)";

} // namespace pj::desktop::shaders
