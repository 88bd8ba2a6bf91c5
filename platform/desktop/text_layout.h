// TextLayout: turns a label's text into positioned glyphs. Paragraphs split at line breaks; each
// gets bidi levels (FriBidi), runs split by level, script and the face that has the glyphs
// (FontLibrary), HarfBuzz shaping, greedy line breaking inside the box width at the places
// LineBreaker allows (a word wider than the box breaks between its clusters), rule-L2
// reordering of every line, and the fit the label asks for: a smaller size down to a minimum,
// or an ellipsis at the end of the last line that fits. Shaping happens once per text in font
// units, so every trial size of a fit is arithmetic. Icons ("<icon=gift>") are glyphs inline.
// Deliberately no drawing (TextRaster) and no GL: it needs no window, so tests measure it.
#pragma once

#include "engine/ui/graphic.h"
#include "platform/desktop/font_library.h"
#include "platform/desktop/text_bidi.h"
#include "platform/desktop/text_breaks.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace pj::desktop {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    int pixelSize = 32;
    bool bold = false;
    float boxWidth = 0; // pixels; 0 = no limit (no wrapping, nothing to fit)
    float boxHeight = 0; // pixels; 0 = no limit
    bool wrap = true;
    TextAlign align = TextAlign::Left; // of each line inside the block
    bool alignByDirection = false; // Left/Right mean start/end of each paragraph
    TextOverflow overflow = TextOverflow::Overflow;
    int minPixelSize = 8; // ShrinkToFit floor
    float lineSpacing = 1;
    TextDirection direction = TextDirection::Auto;
    bool richText = true; // "<icon=NAME>" draws an icon; colour, size and bold marks are skipped
    std::string_view language; // BCP-47 tag, "" = none
    int rim = 0; // pixels of dark rim round the ink (drawing only; layout ignores it)
};

// One glyph, its pen position in pixels from the block's top-left corner (y is the baseline).
struct PlacedGlyph {
    FaceId face = kNoFace;
    std::uint32_t glyph = 0;
    float x = 0, y = 0;
    std::uint32_t source = 0; // byte offset of the first character it draws (the text's size for an ellipsis)
};

// A stretch of one line drawn in one direction and face, in visual order.
struct TextRun {
    std::uint32_t begin = 0, end = 0; // source bytes (an ellipsis: the text's size, twice)
    int level = 0; // odd: right to left
    FaceId face = kNoFace;
    float x = 0, width = 0;
    bool ellipsis = false;
};

struct TextLine {
    float x = 0, width = 0; // left edge inside the block, advance width without trailing spaces
    float baseline = 0; // from the block's top
    std::uint32_t begin = 0, end = 0; // source bytes on this line (trailing spaces left out)
    bool rtl = false; // its paragraph's direction
    int firstGlyph = 0, glyphCount = 0;
    int firstRun = 0, runCount = 0;
};

struct LaidOutText {
    int pixelSize = 0; // after shrinking
    float width = 0, height = 0; // the block; at least the box width when there is one
    float lineHeight = 0;
    TextAlign blockAlign = TextAlign::Left; // where the block sits when wider than the box
    bool truncated = false; // lines dropped or cut with an ellipsis
    bool fits = true; // every line inside the box, and the lines inside its height
    bool brokenWords = false; // a word wider than the box was broken between its letters
    int missingGlyphs = 0; // characters no installed font draws
    std::vector<TextLine> lines;
    std::vector<TextRun> runs;
    std::vector<PlacedGlyph> glyphs;
};

class TextLayout {
public:
    explicit TextLayout(FontLibrary& fonts);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void Layout(std::string_view utf8, const TextStyle& style, LaidOutText& out);
    // One named icon as large as fits a w x h box, centred, in a right-to-left interface
    // pointing the other way where it points (back). False when nothing can draw it.
    bool LayoutIcon(std::string_view name, float w, float h, LaidOutText& out, bool rightToLeft = false);

    FontLibrary& Fonts() { return fonts_; }

private:
    struct Glyph {
        FaceId face;
        std::uint32_t id;
        int cluster; // code point index
        float advance, dx, dy; // em
        bool unsafeToBreak;
    };
    struct Item {
        int begin, end; // code points
        int level;
        FaceId face;
        hb_script_t script;
        int glyphBegin, glyphEnd;
    };
    struct Paragraph {
        int begin, end;
        bool rtl;
        int itemBegin, itemEnd;
        HanVariant han;
    };
    struct Line {
        int begin, end; // code points, trailing spaces left out
        int paragraph;
        bool forced; // broke inside a word
        bool ellipsis;
    };
    struct Piece {
        int begin, end;
        int level;
        FaceId face;
        int glyphBegin, glyphEnd; // into glyphs_ or, when reshaped, into pieceGlyphs_
        bool reshaped;
        bool ellipsis;
    };

    void Decode(std::string_view utf8, bool richText);
    bool Analyse(const TextStyle& style);
    void ShapeInto(FaceId face, int level, hb_script_t script, const char32_t* text, int textLength, int offset, int length,
                   int clusterBase, std::vector<Glyph>& out);
    void BreakLines(float size, const TextStyle& style, std::vector<Line>& lines);
    bool Fits(float size, const TextStyle& style);
    float Width(int begin, int end) const;
    // Width as drawn: a part of a run cut where breaking is unsafe is shaped on its own.
    float Measure(int paragraph, int begin, int end);
    // The first item of the paragraph that reaches past code point `at`.
    int FirstItemAfter(int paragraph, int at) const;
    // The glyphs of an item that draw code points [a, b): contiguous in either direction.
    void GlyphRange(const Item& item, int a, int b, int& first, int& last) const;
    int TrimEnd(int begin, int end) const;
    void CutForEllipsis(Line& line, float size, const TextStyle& style);
    void ShapeEllipsis(const Line& line, const TextStyle& style);
    void Place(const Line& line, float size, float baseline, LaidOutText& out);
    void Build(float size, bool truncate, const TextStyle& style, LaidOutText& out);

    FontLibrary& fonts_;
    LineBreaker breaker_;
    TextBidi bidi_;
    hb_buffer_t* buffer_ = nullptr;
    // Per code point of the text.
    std::vector<char32_t> cps_; // for bidi and breaks (an icon is U+FFFC)
    std::vector<char32_t> shapeCps_; // for shaping (an icon is its glyph's code point)
    std::vector<FaceId> iconFace_; // kNoFace unless an icon
    std::vector<std::string_view> iconName_; // the icon's name, into the text
    std::vector<std::uint32_t> bytes_; // source offset, one more for the end
    std::vector<std::uint8_t> levels_, allow_, clusterStart_, scratch8_;
    std::vector<std::uint8_t> safe_; // 1 where a run may be cut without shaping it again
    std::vector<hb_script_t> scripts_;
    std::vector<FaceId> faces_;
    std::vector<float> prefix_; // advance of the text before each code point, in em
    std::vector<Glyph> glyphs_, pieceGlyphs_, ellipsis_, measured_;
    std::vector<Item> items_;
    std::vector<Paragraph> paragraphs_;
    std::vector<Line> lines_;
    std::vector<Piece> pieces_;
    std::vector<std::uint8_t> pieceLevels_;
    std::vector<int> order_;
    float ascender_ = 0.8f, descender_ = 0.2f, lineGap_ = 0; // em, the largest of the faces used
    float ellipsisWidth_ = 0;
    int missing_ = 0;
};

} // namespace pj::desktop
