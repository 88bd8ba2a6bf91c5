// Fuzzes the text layout: the first bytes pick a style (size, box, wrap, fit, direction,
// alignment, line spacing, tags), the rest is the text. Whatever the bytes, the layout keeps
// its promises: byte ranges inside the text, lines inside a bounded box whenever the label
// fits or cuts, glyphs only from opened faces, and a raster of the right size.
#include "engine/log.h"
#include "platform/desktop/font_library.h"
#include "platform/desktop/text_layout.h"
#include "platform/desktop/text_raster.h"
#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

std::unique_ptr<pj::desktop::FontLibrary> fonts;
std::unique_ptr<pj::desktop::TextLayout> layout;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    fonts = std::make_unique<pj::desktop::FontLibrary>();
    layout = std::make_unique<pj::desktop::TextLayout>(*fonts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pj;
    using namespace pj::desktop;
    if (size < 6) {
        return 0;
    }
    TextStyle s;
    s.pixelSize = 4 + data[0] % 60;
    s.boxWidth = static_cast<float>(data[1] * 3 % 500);
    s.boxHeight = static_cast<float>(data[2] * 2 % 300);
    s.wrap = (data[3] & 1) != 0;
    s.overflow = static_cast<TextOverflow>((data[3] >> 1) % 3);
    s.direction = static_cast<TextDirection>((data[3] >> 3) % 3);
    s.align = static_cast<TextAlign>((data[3] >> 5) % 3);
    s.alignByDirection = (data[3] & 0x80) != 0;
    s.minPixelSize = 1 + data[4] % 40;
    s.lineSpacing = 0.5f + static_cast<float>(data[5] % 16) / 8.0f;
    s.richText = (data[5] & 0x10) != 0;
    constexpr std::string_view languages[] = {"", "en", "ar", "he", "ja", "ko", "zh-Hant", "th", "vi"};
    s.language = languages[data[4] % std::size(languages)];
    const std::string_view text(reinterpret_cast<const char*>(data + 6), size - 6);

    LaidOutText out;
    layout->Layout(text, s, out);
    for (const TextLine& l : out.lines) {
        Check(l.begin <= l.end && l.end <= text.size());
        Check(l.firstGlyph >= 0 && l.firstGlyph + l.glyphCount <= static_cast<int>(out.glyphs.size()));
        Check(l.firstRun >= 0 && l.firstRun + l.runCount <= static_cast<int>(out.runs.size()));
        // A wrapped, shrunk or cut line stays inside its box, unless it holds one cluster (and
        // maybe the ellipsis) that alone is wider than the box.
        const bool bounded = s.boxWidth > 0 && (s.wrap || s.overflow != TextOverflow::Overflow);
        if (bounded && l.width > s.boxWidth + 0.5f) {
            int clusters = 0;
            for (int g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g) {
                clusters += g == l.firstGlyph ||
                            out.glyphs[static_cast<std::size_t>(g)].source != out.glyphs[static_cast<std::size_t>(g) - 1].source;
            }
            Check(clusters <= 2);
        }
    }
    for (const PlacedGlyph& g : out.glyphs) {
        Check(g.source <= text.size());
        Check(g.face >= 0);
    }
    for (const TextRun& r : out.runs) {
        Check(r.begin <= r.end && r.end <= text.size());
    }
    if (s.overflow == TextOverflow::ShrinkToFit && !out.lines.empty()) {
        Check(out.pixelSize <= s.pixelSize);
        Check(out.pixelSize >= std::min(s.minPixelSize, s.pixelSize));
    }
    TextRaster raster;
    TextBitmap bitmap;
    if (raster.Draw(*fonts, out, bitmap)) {
        Check(bitmap.rgba.size() == static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4);
    }
    return 0;
}
