// TextLayout: decoding, runs and shaping; text_layout_lines.cpp breaks, fits and places lines.
#include "platform/desktop/text_layout.h"

#include "engine/ui/icons.h"
#include "engine/ui/text_language.h"
#include "platform/desktop/text_icons.h"
#include "platform/desktop/utf8_code_points.h"

#include <algorithm>

namespace pj::desktop {

namespace {

// Text goes through two stages here: Decode turns UTF-8 into parallel arrays with one entry per
// code point, and Analyse turns those into paragraphs, items, glyphs and running widths in em.
// Layout runs both once, then searches for a pixel size by asking Fits, and hands the chosen size
// to Build. Because everything Analyse stores is independent of size, a trial needs no second
// analysis. The arrays are members shared by all these steps, so Decode must come before Analyse,
// and Analyse before Fits or Build. LayoutIcon is a separate short path that shapes a single glyph
// and overwrites glyphs_.
constexpr char32_t kObject = 0xFFFC; // stands for an inline icon in bidi and line breaking

bool IsParagraphEnd(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

// Characters of these scripts give no hint of their own: Analyse lets them inherit a neighbour's
// script, and ShapeInto falls back to Latin when none was found.
bool IsWeak(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

} // namespace

// One HarfBuzz buffer is owned for the object's lifetime and cleared before each shaping call.
TextLayout::TextLayout(FontLibrary& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {}

TextLayout::~TextLayout() { hb_buffer_destroy(buffer_); }

// The length of a style tag at the start of `s` ("<size=42>", "</size>", "<color='#00E031'>",
// "</color>"), 0 when there is none. Their sizes and colours are not drawn; the tags are left
// out so the words read as written around them.
static std::size_t StyleTagLength(std::string_view s) {
    // The value may be anything without a '<', as long as the closing bracket lies at offset 40 or
    // less. For "<size=42>" the bracket is at 8, so 9 bytes are skipped; a tag that fails the test
    // returns 0 and is drawn as ordinary text.
    for (std::string_view open : {"<size=", "<color="}) {
        if (s.substr(0, open.size()) != open) continue;
        const std::size_t close = s.find('>', open.size());
        const bool plain =
            close != std::string_view::npos && close <= 40 && s.substr(1, close - 1).find('<') == std::string_view::npos;
        return plain ? close + 1 : 0;
    }
    for (std::string_view mark : {"</size>", "</color>", "<b>", "</b>"})
        if (s.substr(0, mark.size()) == mark) return mark.size();
    return 0;
}

// Each kept character appends to all five arrays, so one index works in every one of them.
// iconName_ holds views into the caller's text, which therefore has to stay alive until Analyse
// has finished.
void TextLayout::Decode(std::string_view utf8, bool richText) {
    cps_.clear();
    shapeCps_.clear();
    iconFace_.clear();
    iconName_.clear();
    bytes_.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        if (richText && utf8[i] == '<' && utf8.substr(i, 6) == "<icon=") {
            const std::size_t close = utf8.find('>', i + 6);
            const std::string_view name =
                close == std::string_view::npos ? std::string_view() : utf8.substr(i + 6, close - i - 6);
            // An unknown name or an unclosed tag falls through and is decoded as literal
            // characters.
            if (IsIconName(name)) {
                const IconGlyph g = FindIconGlyph(fonts_, name);
                // A known icon that no font can draw adds no entry, yet its tag is still skipped
                // below, so the markup does not show up as text.
                if (g.face != kNoFace) {
                    cps_.push_back(kObject);
                    shapeCps_.push_back(g.codePoint);
                    iconFace_.push_back(g.face);
                    iconName_.push_back(name);
                    bytes_.push_back(static_cast<std::uint32_t>(at));
                }
                i = close + 1;
                continue;
            }
        }
        if (richText && utf8[i] == '<') {
            if (const std::size_t n = StyleTagLength(utf8.substr(i)); n > 0) {
                i += n;
                continue;
            }
        }
        char32_t cp = NextCodePoint(utf8, i);
        if (cp == '\t') {
            cp = ' ';
        } else if (cp == '\r' && i < utf8.size() && utf8[i] == '\n') {
            continue; // CR LF is one line break: the LF ends the paragraph
        } else if ((cp < 0x20 && !IsParagraphEnd(cp)) || cp == 0x7F || (cp >= 0x80 && cp < 0xA0 && cp != 0x85)) {
            continue; // control characters draw nothing
        }
        cps_.push_back(cp);
        shapeCps_.push_back(cp);
        iconFace_.push_back(kNoFace);
        iconName_.push_back({});
        bytes_.push_back(static_cast<std::uint32_t>(at));
    }
    // The extra entry lets an end index equal to the number of code points, and the ellipsis
    // cluster, map to the end of the source.
    bytes_.push_back(static_cast<std::uint32_t>(utf8.size()));
}

// Glyphs are appended to `out` in visual order, so clusters fall along a right-to-left run.
// HarfBuzz numbers clusters from the start of `text`, including `offset`, so clusterBase must be
// the code point index of text[0]. Characters outside [offset, offset + length) serve as context
// and produce no glyphs.
void TextLayout::ShapeInto(FaceId face, int level, hb_script_t script, const char32_t* text, int textLength, int offset,
                           int length, int clusterBase, std::vector<Glyph>& out) {
    hb_buffer_clear_contents(buffer_);
    static_assert(sizeof(char32_t) == sizeof(std::uint32_t));
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const std::uint32_t*>(text), textLength, static_cast<unsigned>(offset), length);
    hb_buffer_set_direction(buffer_, (level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, IsWeak(script) ? HB_SCRIPT_LATIN : script);
    hb_buffer_guess_segment_properties(buffer_); // fills the language when none was set
    hb_shape(fonts_.Shaper(face), buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    // Dividing by the units per em makes advances and offsets independent of the pixel size, which
    // is what lets Fits try many sizes without shaping again.
    const float em = 1.0f / static_cast<float>(fonts_.UnitsPerEm(face));
    for (unsigned k = 0; k < count; ++k) {
        out.push_back({face, info[k].codepoint, clusterBase + static_cast<int>(info[k].cluster),
                       static_cast<float>(pos[k].x_advance) * em, static_cast<float>(pos[k].x_offset) * em,
                       static_cast<float>(pos[k].y_offset) * em,
                       (hb_glyph_info_get_glyph_flags(&info[k]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0});
    }
}

// Works paragraph by paragraph in a fixed order: levels, scripts, faces, items with their glyphs,
// then widths and break positions. Each step reads what the one before wrote. It returns false as
// soon as a character gets no face at all, and Layout then leaves the result without lines.
bool TextLayout::Analyse(const TextStyle& style) {
    const int n = static_cast<int>(cps_.size());
    levels_.assign(static_cast<std::size_t>(n), 0);
    allow_.assign(static_cast<std::size_t>(n), 0);
    clusterStart_.assign(static_cast<std::size_t>(n) + 1, 0);
    // Positions count as safe until a glyph says otherwise; the entry past the end lets callers
    // test a cut at the very end of the text.
    safe_.assign(static_cast<std::size_t>(n) + 1, 1);
    scripts_.assign(static_cast<std::size_t>(n), HB_SCRIPT_COMMON);
    faces_.assign(static_cast<std::size_t>(n), kNoFace);
    prefix_.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    glyphs_.clear();
    items_.clear();
    paragraphs_.clear();
    missing_ = 0;
    const std::string_view lang = style.language;
    const bool langRtl = IsRightToLeftLanguage(lang);
    bool haveMetrics = false;
    ascender_ = 0.8f;
    descender_ = 0.2f;
    lineGap_ = 0;
    bool previousRtl = langRtl;

    // The bound includes n so that a final line break opens one more, empty paragraph: "a\n" has n
    // = 2 and yields the paragraphs [0, 1) and [2, 2).
    for (int b = 0; b <= n;) {
        int e = b;
        while (e < n && !IsParagraphEnd(cps_[static_cast<std::size_t>(e)])) {
            ++e;
        }
        Paragraph para{b, e, false, static_cast<int>(items_.size()), static_cast<int>(items_.size()), HanVariant::Simplified};
        const int len = e - b;
        // Each paragraph is given the direction of the one before it, starting with that of the
        // language.
        para.rtl = bidi_.Resolve(cps_.data() + b, len, style.direction, previousRtl, scratch8_);
        previousRtl = para.rtl;
        std::copy(scratch8_.begin(), scratch8_.end(), levels_.begin() + b);
        // Decode looked icons up before any direction was known. Those on an odd level are looked
        // up again for their right-to-left form, which has to happen before faces are assigned and
        // glyphs shaped.
        for (int i = b; i < e; ++i) {
            if (iconFace_[static_cast<std::size_t>(i)] != kNoFace && (levels_[static_cast<std::size_t>(i)] & 1)) {
                const IconGlyph g = FindIconGlyph(fonts_, iconName_[static_cast<std::size_t>(i)], true);
                shapeCps_[static_cast<std::size_t>(i)] = g.codePoint;
                iconFace_[static_cast<std::size_t>(i)] = g.face != kNoFace ? g.face : iconFace_[static_cast<std::size_t>(i)];
            }
        }

        // Scripts: weak characters (spaces, digits, marks) take the script before them, or after
        // them at the start of a paragraph.
        HanVariant han = HanVariantFor(lang);
        hb_script_t last = HB_SCRIPT_COMMON;
        int pending = b;
        for (int i = b; i < e; ++i) {
            const hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), cps_[static_cast<std::size_t>(i)]);
            // Kana anywhere in the paragraph settles on Japanese, even after Hangul was seen. The
            // choice is complete before the face loop starts, so ideographs ahead of the first
            // kana get the same variant.
            if (s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA) {
                han = HanVariant::Japanese;
            } else if (s == HB_SCRIPT_HANGUL && han != HanVariant::Japanese) {
                han = HanVariant::Korean;
            }
            if (IsWeak(s) || iconFace_[static_cast<std::size_t>(i)] != kNoFace) {
                scripts_[static_cast<std::size_t>(i)] = last;
                continue;
            }
            // Runs once per paragraph, at its first strong character. In "12 abc" the digits and
            // the space are first stored as common, then entries 0 to 2 are filled with Latin when
            // the a is reached. With no strong character they stay common.
            if (IsWeak(last)) {
                std::fill(scripts_.begin() + pending, scripts_.begin() + i, s);
            }
            scripts_[static_cast<std::size_t>(i)] = last = s;
            pending = i + 1;
        }

        // Faces, then items of one level, script and face.
        FaceId previous = kNoFace;
        for (int i = b; i < e; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (iconFace_[k] != kNoFace) {
                faces_[k] = iconFace_[k];
                // The icon's face must not be offered as the preferred face for the letter that
                // follows.
                previous = kNoFace;
                continue;
            }
            faces_[k] = previous = fonts_.FaceFor(cps_[k], scripts_[k], han, style.bold, previous);
            if (faces_[k] == kNoFace) {
                return false; // no font installed at all
            }
            // The first test also guards the second: haveMetrics is still false at index 0, so
            // faces_[k - 1] is not read there. The maxima run over all paragraphs, giving every
            // line the same height.
            if (!haveMetrics || faces_[k] != faces_[k - 1]) {
                // Some faces (Noto Sans Arabic: 2.1 em) reserve room for rare stacked marks;
                // capped, lines of every script sit at a similar spacing, and the raster still
                // draws any ink that reaches past the line.
                const FaceMetrics& m = fonts_.Metrics(faces_[k]);
                const float asc = std::min(m.ascender, 1.16f), desc = std::min(m.descender, 0.5f);
                ascender_ = haveMetrics ? std::max(ascender_, asc) : asc;
                descender_ = haveMetrics ? std::max(descender_, desc) : desc;
                lineGap_ = haveMetrics ? std::max(lineGap_, m.lineGap) : m.lineGap;
                haveMetrics = true;
            }
        }
        for (int i = b; i < e;) {
            const auto k = static_cast<std::size_t>(i);
            int j = i + 1;
            const bool icon = iconFace_[k] != kNoFace;
            // An icon forms an item by itself, since it is shifted vertically below and its face
            // holds no letters for its neighbours.
            while (j < e && !icon && iconFace_[static_cast<std::size_t>(j)] == kNoFace &&
                   levels_[static_cast<std::size_t>(j)] == levels_[k] && faces_[static_cast<std::size_t>(j)] == faces_[k] &&
                   scripts_[static_cast<std::size_t>(j)] == scripts_[k]) {
                ++j;
            }
            Item item{i, j, levels_[k], faces_[k], scripts_[k], static_cast<int>(glyphs_.size()), 0};
            // The whole paragraph is the context, so letters join across run edges.
            ShapeInto(item.face, item.level, item.script, shapeCps_.data() + b, len, i - b, j - i, b, glyphs_);
            item.glyphEnd = static_cast<int>(glyphs_.size());
            if (icon) {
                // Centre the icon on the middle of capital letters rather than on its own box.
                const FaceMetrics& m = fonts_.Metrics(item.face);
                for (int g = item.glyphBegin; g < item.glyphEnd; ++g) {
                    // With an ascender of 1.0 and a descender of 0.2 the box is centred at 0.4 em,
                    // so the glyph moves down by 0.04 em.
                    glyphs_[static_cast<std::size_t>(g)].dy += 0.36f - (m.ascender - m.descender) * 0.5f;
                }
            }
            items_.push_back(item);
            clusterStart_[k] = 1;
            i = j;
        }
        para.itemEnd = static_cast<int>(items_.size());
        para.han = han;
        for (int it = para.itemBegin; it < para.itemEnd; ++it) {
            const Item& item = items_[static_cast<std::size_t>(it)];
            for (int g = item.glyphBegin; g < item.glyphEnd; ++g) {
                const Glyph& gl = glyphs_[static_cast<std::size_t>(g)];
                const auto c = static_cast<std::size_t>(std::clamp(gl.cluster, item.begin, item.end - 1));
                clusterStart_[c] = 1;
                if (gl.unsafeToBreak && static_cast<int>(c) != item.begin) {
                    safe_[c] = 0; // cutting here changes the glyphs (a join, a ligature, kerning)
                }
                // A cluster's whole advance is booked just after its first code point. For a
                // three-letter ligature 0.8 em wide at the start of the text, prefix_ becomes 0,
                // 0.8, 0.8, 0.8, so widths are meaningful only between cluster starts.
                prefix_[c + 1] += gl.advance; // summed below
                // Glyph 0 is the font's "not defined" glyph; characters that are invisible by
                // nature are not reported as missing.
                if (gl.id == 0 && !IsDefaultIgnorable(shapeCps_[c])) {
                    ++missing_;
                }
            }
        }
        for (int i = b; i < e; ++i) {
            prefix_[static_cast<std::size_t>(i) + 1] += prefix_[static_cast<std::size_t>(i)];
        }
        clusterStart_[static_cast<std::size_t>(e)] = 1;
        if (e < n) {
            // Carries the running sum over the line break, because the next paragraph starts
            // adding from this entry.
            prefix_[static_cast<std::size_t>(e) + 1] = prefix_[static_cast<std::size_t>(e)]; // the break itself is not drawn
        }
        // An entry in allow_ refers to the position after its character, so a cut before k is
        // looked up at k - 1.
        breaker_.Find(cps_.data() + b, static_cast<std::size_t>(len), lang, scratch8_);
        std::copy(scratch8_.begin(), scratch8_.end(), allow_.begin() + b);
        paragraphs_.push_back(para);
        b = e + 1;
        if (e == n) {
            break;
        }
    }
    if (!haveMetrics) {
        // Only icons, or nothing: the size of a line of Latin text, so labels keep their height.
        const FaceId latin = fonts_.FaceFor('A', HB_SCRIPT_LATIN, HanVariant::Simplified, style.bold);
        if (latin != kNoFace) {
            const FaceMetrics& m = fonts_.Metrics(latin);
            ascender_ = m.ascender;
            descender_ = m.descender;
            lineGap_ = m.lineGap;
        }
    }
    return true;
}

// The direction is settled by the choice of glyph, so shaping runs left to right in either case. A
// failure leaves `out` in its default state.
bool TextLayout::LayoutIcon(std::string_view name, float w, float h, LaidOutText& out, bool rightToLeft) {
    out = LaidOutText{};
    const IconGlyph g = FindIconGlyph(fonts_, name, rightToLeft);
    if (g.face == kNoFace || w < 1 || h < 1) {
        return false;
    }
    glyphs_.clear();
    const char32_t cp = g.codePoint;
    ShapeInto(g.face, 0, HB_SCRIPT_COMMON, &cp, 1, 0, 1, 0, glyphs_);
    if (glyphs_.size() != 1) {
        return false;
    }
    hb_glyph_extents_t ext{};
    hb_font_get_glyph_extents(fonts_.Shaper(g.face), glyphs_[0].id, &ext);
    const float upem = static_cast<float>(fonts_.UnitsPerEm(g.face));
    // HarfBuzz gives the extents height as negative, because it runs downwards from the top of the
    // ink.
    const float inkW = static_cast<float>(ext.width) / upem, inkH = static_cast<float>(-ext.height) / upem;
    if (inkW <= 0 || inkH <= 0) {
        return false;
    }
    // Ink of 0.9 by 0.8 em in a 36 x 36 box allows 40 and 45 pixels; the smaller wins, giving ink
    // of 36 by 32 with 2 pixels free above and below.
    const int size = std::max(1, static_cast<int>(std::min(w / inkW, h / inkH)));
    const float px = static_cast<float>(size);
    PlacedGlyph pg;
    pg.face = g.face;
    pg.glyph = glyphs_[0].id;
    // The bearings are taken out so that the ink, not the advance box, ends up centred.
    pg.x = (w - inkW * px) * 0.5f - static_cast<float>(ext.x_bearing) / upem * px;
    pg.y = (h - inkH * px) * 0.5f + static_cast<float>(ext.y_bearing) / upem * px;
    out.pixelSize = size;
    out.width = w;
    out.height = h;
    out.lineHeight = h;
    out.glyphs.push_back(pg);
    out.runs.push_back({0, static_cast<std::uint32_t>(name.size()), 0, g.face, 0, w, false});
    out.lines.push_back({0, w, pg.y, 0, static_cast<std::uint32_t>(name.size()), false, 0, 1, 0, 1});
    return true;
}

void TextLayout::Layout(std::string_view utf8, const TextStyle& style, LaidOutText& out) {
    out.lines.clear();
    out.runs.clear();
    out.glyphs.clear();
    out.pixelSize = std::clamp(style.pixelSize, 1, 1024);
    out.width = out.height = out.lineHeight = 0;
    out.truncated = false;
    out.fits = true;
    out.brokenWords = false;
    out.missingGlyphs = 0;
    out.blockAlign = style.align;
    Decode(utf8, style.richText);
    // Empty text, text with nothing drawable left after decoding, and a machine without fonts all
    // return here with no lines and zero size.
    if (cps_.empty() || !Analyse(style)) {
        return;
    }
    int size = out.pixelSize;
    const bool bounded = style.boxWidth > 0 || style.boxHeight > 0;
    if (style.overflow == TextOverflow::ShrinkToFit && bounded && !Fits(static_cast<float>(size), style)) {
        // Binary search for the largest size that fits, relying on smaller sizes fitting whenever
        // a larger one does. From 32 with a floor of 8 and 20 as the answer, it tries 19, 25, 22,
        // 20 and 21. If nothing fits, the floor is used and truncation takes over.
        const int floor = std::clamp(style.minPixelSize, 1, size);
        int lo = floor, hi = size - 1, best = floor;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (Fits(static_cast<float>(mid), style)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
    }
    // Tested again at the final size, since a shrunk text may still be too large at its floor.
    const bool truncate = bounded && style.overflow != TextOverflow::Overflow && !Fits(static_cast<float>(size), style);
    out.pixelSize = size;
    Build(static_cast<float>(size), truncate, style, out);
    out.missingGlyphs = missing_;
}

} // namespace pj::desktop
