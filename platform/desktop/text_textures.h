// TextTextures: the renderer's texts as GL textures. A label, icon or world caption is laid out
// and rasterised once (light labels with a dark rim baked in, so they read on a light sky as
// well as a dark one), then drawn from the cache while its text and look stay the same; each
// frame only hashes what the label asks for. Entries not drawn for ten seconds give their
// texture back. Deliberately no drawing of quads: GlRenderer places what this returns.
#pragma once

#include "engine/render/text3d.h"
#include "engine/ui/graphic.h"
#include "platform/desktop/font_library.h"
#include "platform/desktop/gl_text_rim.h"
#include "platform/desktop/text_layout.h"
#include "platform/desktop/text_raster.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pj::desktop {

class GlPainter;

class TextTextures {
public:
    explicit TextTextures(std::vector<std::string> fontFolders = FontLibrary::DefaultFolders());
    ~TextTextures();
    TextTextures(const TextTextures&) = delete;
    TextTextures& operator=(const TextTextures&) = delete;

    // Textures are made through the painter once it has a GL context.
    void Init(GlPainter& painter) { painter_ = &painter; }

    // A texture and where it goes: screen pixels, top-left origin (captions: pixels from the
    // anchor point, y down).
    struct Quad {
        unsigned texture = 0;
        float x = 0, y = 0, width = 0, height = 0;
    };
    // What a label asks of the layout in a rect of w x h screen pixels at the canvas scale.
    // The language points into the label (or Text::interfaceLanguage).
    static TextStyle LabelStyle(const Text& text, float w, float h, float scale);
    // A UI label in its rect (screen pixels, top-left origin), at the canvas scale.
    bool Label(const Text& text, float x, float yTop, float w, float h, float scale, Quad& out);
    // A named icon as large as fits the rect, centred.
    bool Icon(std::string_view name, float x, float yTop, float w, float h, Quad& out);
    // A world caption at a pixel size, placed around its anchor point.
    bool Caption(std::string_view text, int pixelSize, bool bold, TextAnchor anchor, Quad& out);

    void BeginFrame() { ++frame_; }
    // Gives back textures not drawn for ten seconds (scores change every hop).
    void EndFrame();

    FontLibrary& Fonts() { return fonts_; }
    TextLayout& Layouts() { return layout_; }
    int CachedTexts() const { return static_cast<int>(entries_.size()); }
    // Layouts made since start (cache misses), for tests and benchmarks.
    int LayoutCount() const { return layouts_; }

private:
    enum class Kind : std::uint8_t { Label, Icon, Caption };
    struct Key {
        Kind kind = Kind::Label;
        std::string text, language;
        TextStyle style; // its language is left empty: `language` holds it
    };
    struct Entry {
        Key key;
        unsigned texture = 0;
        TextBitmap bitmap; // kept without pixels: sizes and origin only
        float blockWidth = 0, blockHeight = 0;
        TextAlign blockAlign = TextAlign::Left;
        std::uint64_t lastFrame = 0;
    };
    static std::uint64_t Hash(Kind kind, std::string_view text, const TextStyle& style);
    static bool Same(const Key& key, Kind kind, std::string_view text, const TextStyle& style);
    const Entry* Find(Kind kind, std::string_view text, const TextStyle& style);

    FontLibrary fonts_;
    TextLayout layout_;
    TextRaster raster_;
    GlPainter* painter_ = nullptr;
    std::unordered_map<std::uint64_t, Entry> entries_;
    LaidOutText laid_;
    TextBitmap bitmap_, rimmed_;
    TextRimScratch rimScratch_;
    std::uint64_t frame_ = 0;
    int layouts_ = 0;
};

// Line alignment from a UI anchor's column.
TextAlign AlignOf(TextAnchor anchor);

} // namespace pj::desktop
