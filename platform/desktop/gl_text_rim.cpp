// Text rims: ink spread by a row and a column pass, then laid over a dark rim.
#include "platform/desktop/gl_text_rim.h"

#include <algorithm>
#include <cmath>

namespace pj::desktop {

void AddTextRim(const TextBitmap& in, int rim, TextBitmap& out, TextRimScratch& scratch) {
    // The ink's coverage spread by `rim` pixels (a square spread, as a row pass then a column
    // pass), then the white ink laid over the dark rim.
    const int w = in.width, h = in.height, W = w + 2 * rim, H = h + 2 * rim;
    const std::size_t n = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    scratch.rows.assign(n, 0);
    scratch.spread.assign(n, 0);
    auto ink = [&](int x, int y) -> std::uint8_t {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : in.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
    };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t m = 0;
            for (int d = -rim; d <= rim; ++d) {
                m = std::max(m, ink(x - rim + d, y - rim));
            }
            scratch.rows[static_cast<std::size_t>(y) * W + x] = m;
        }
    }
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t m = 0;
            for (int d = std::max(0, y - rim); d <= std::min(H - 1, y + rim); ++d) {
                m = std::max(m, scratch.rows[static_cast<std::size_t>(d) * W + x]);
            }
            scratch.spread[static_cast<std::size_t>(y) * W + x] = m;
        }
    }
    constexpr float kRim[3] = {0.05f, 0.06f, 0.1f}, kRimAlpha = 0.6f;
    out.width = W;
    out.height = H;
    out.originX = in.originX - rim;
    out.originY = in.originY - rim;
    out.rgba.resize(n * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float g = static_cast<float>(ink(x - rim, y - rim)) / 255.0f;
            const float r =
                kRimAlpha * static_cast<float>(scratch.spread[static_cast<std::size_t>(y) * W + x]) / 255.0f * (1 - g);
            const float a = g + r;
            std::uint8_t* px = &out.rgba[(static_cast<std::size_t>(y) * W + x) * 4];
            for (int c = 0; c < 3; ++c) {
                px[c] = static_cast<std::uint8_t>(std::lround(a > 0 ? 255.0f * (g + kRim[c] * r) / a : 0.0f));
            }
            px[3] = static_cast<std::uint8_t>(std::lround(255.0f * a));
        }
    }
}

} // namespace pj::desktop
