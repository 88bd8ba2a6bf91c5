// Mat4: a column-major 4x4 float matrix for the renderer (model, view, projection), with the
// few constructors it needs. The world is left-handed (x right, y up, z forward, as the game
// places things); View() flips z so GL's right-handed clip space sees what lies ahead.
// Deliberately tiny and inline: no general inverse beyond rigid transforms.
#pragma once

#include "engine/quaternion.h"
#include "engine/vector.h"

#include <cmath>

namespace pj::desktop {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) {
                    s += at(rr, k) * o.at(k, c);
                }
                r.at(rr, c) = s;
            }
        }
        return r;
    }
    Vector3 TransformPoint(Vector3 p) const {
        const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        const float iw = std::abs(w) > 1e-12f ? 1.0f / w : 1.0f;
        return {(at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3)) * iw,
                (at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3)) * iw,
                (at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)) * iw};
    }

    // Translation * rotation * scale, the transform of an object.
    static Mat4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        Mat4 r;
        const Vector3 ax = q * Vector3{1, 0, 0};
        const Vector3 ay = q * Vector3{0, 1, 0};
        const Vector3 az = q * Vector3{0, 0, 1};
        r.at(0, 0) = ax.x * s.x;
        r.at(1, 0) = ax.y * s.x;
        r.at(2, 0) = ax.z * s.x;
        r.at(0, 1) = ay.x * s.y;
        r.at(1, 1) = ay.y * s.y;
        r.at(2, 1) = ay.z * s.y;
        r.at(0, 2) = az.x * s.z;
        r.at(1, 2) = az.y * s.z;
        r.at(2, 2) = az.z * s.z;
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    // The view matrix of a camera at `eye` with rotation `q` (looking along its +z).
    static Mat4 View(Vector3 eye, Quaternion q) {
        const Vector3 ax = q * Vector3{1, 0, 0};
        const Vector3 ay = q * Vector3{0, 1, 0};
        const Vector3 az = q * Vector3{0, 0, 1};
        Mat4 r;
        r.at(0, 0) = ax.x;
        r.at(0, 1) = ax.y;
        r.at(0, 2) = ax.z;
        r.at(0, 3) = -Vector3::Dot(ax, eye);
        r.at(1, 0) = ay.x;
        r.at(1, 1) = ay.y;
        r.at(1, 2) = ay.z;
        r.at(1, 3) = -Vector3::Dot(ay, eye);
        r.at(2, 0) = -az.x;
        r.at(2, 1) = -az.y;
        r.at(2, 2) = -az.z;
        r.at(2, 3) = Vector3::Dot(az, eye);
        return r;
    }
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
        Mat4 r;
        const float f = 1.0f / std::tan(fovYDeg * 3.14159265f / 360.0f);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
        r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
        r.at(3, 2) = -1;
        r.at(3, 3) = 0;
        return r;
    }
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ = -1, float farZ = 1) {
        Mat4 r;
        r.at(0, 0) = 2 / (right - left);
        r.at(1, 1) = 2 / (top - bottom);
        r.at(2, 2) = -2 / (farZ - nearZ);
        r.at(0, 3) = -(right + left) / (right - left);
        r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
    // The inverse transpose of the upper 3x3, for normals under non-uniform scale.
    Mat4 NormalMatrix() const {
        const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
        const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
        const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
        const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
        const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
        const float det = a * A + b * B + c * C;
        const float inv = std::abs(det) > 1e-12f ? 1.0f / det : 0.0f;
        Mat4 r; // inverse transpose = cofactor / det
        r.at(0, 0) = A * inv;
        r.at(0, 1) = B * inv;
        r.at(0, 2) = C * inv;
        r.at(1, 0) = D * inv;
        r.at(1, 1) = E * inv;
        r.at(1, 2) = F * inv;
        r.at(2, 0) = G * inv;
        r.at(2, 1) = H * inv;
        r.at(2, 2) = I * inv;
        return r;
    }
};

} // namespace pj::desktop
