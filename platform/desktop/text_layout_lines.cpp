// TextLayout: line breaking, fitting, ellipsis and the placement of each line's runs.
#include "platform/desktop/text_layout.h"

#include <algorithm>
#include <cmath>

namespace pj::desktop {

namespace {

// Lines are chosen, tested and placed here from the arrays that Analyse filled. BreakLines writes
// lines_, Fits checks them against the box, and Build breaks once more at the final size, shortens
// lines that need an ellipsis, places them and finally aligns them. Widths stay in em up to
// placement, so the box is divided by the pixel size rather than the text being scaled. Measuring
// and placing reshape a cut run in the same way, which keeps the width tested equal to the width
// drawn.
constexpr float kSlack = 1e-3f; // em: widths that meet the box exactly still fit

// White space that hangs at the end of a line instead of taking room in it.
bool IsSpace(char32_t c) {
    // The figure space U+2007 is left out because it does not allow a break; the no-break space is
    // not listed either, so both keep their width at a line's end.
    return c == ' ' || c == 0x1680 || (c >= 0x2000 && c <= 0x200B && c != 0x2007) || c == 0x205F || c == 0x3000;
}

} // namespace

// Exact only when both ends are cluster starts where the run may be cut; Measure handles the other
// cases.
float TextLayout::Width(int begin, int end) const {
    return prefix_[static_cast<std::size_t>(end)] - prefix_[static_cast<std::size_t>(begin)];
}

// Binary search over items that are stored in text order without overlap. When no item reaches
// past `at` the result is the paragraph's itemEnd, so the callers' loops simply do not run.
int TextLayout::FirstItemAfter(int paragraph, int at) const {
    const Paragraph& p = paragraphs_[static_cast<std::size_t>(paragraph)];
    const auto first = items_.begin() + p.itemBegin, last = items_.begin() + p.itemEnd;
    return static_cast<int>(std::partition_point(first, last, [at](const Item& it) { return it.end <= at; }) - items_.begin());
}

// Relies on clusters being sorted along the glyphs. For a right-to-left item with clusters 13, 12,
// 11, 10 and the range [11, 13), first is 1 and last is 3, which selects 12 and 11. Equal results
// mean that no cluster starts inside the range.
void TextLayout::GlyphRange(const Item& item, int a, int b, int& first, int& last) const {
    const auto gb = glyphs_.begin() + item.glyphBegin, ge = glyphs_.begin() + item.glyphEnd;
    if ((item.level & 1) == 0) { // clusters rise along the glyphs
        first = static_cast<int>(std::partition_point(gb, ge, [a](const Glyph& g) { return g.cluster < a; }) - glyphs_.begin());
        last = static_cast<int>(std::partition_point(gb, ge, [b](const Glyph& g) { return g.cluster < b; }) - glyphs_.begin());
    } else { // right to left: clusters fall
        first = static_cast<int>(std::partition_point(gb, ge, [b](const Glyph& g) { return g.cluster >= b; }) - glyphs_.begin());
        last = static_cast<int>(std::partition_point(gb, ge, [a](const Glyph& g) { return g.cluster >= a; }) - glyphs_.begin());
    }
}

float TextLayout::Measure(int paragraph, int begin, int end) {
    if (begin >= end) {
        return 0;
    }
    // With both ends safe, the runs in between are drawn as they were shaped, so the prefix sums
    // suffice.
    if (safe_[static_cast<std::size_t>(begin)] && safe_[static_cast<std::size_t>(end)]) {
        return Width(begin, end);
    }
    const Paragraph& p = paragraphs_[static_cast<std::size_t>(paragraph)];
    float w = 0;
    for (int it = FirstItemAfter(paragraph, begin); it < p.itemEnd; ++it) {
        const Item& item = items_[static_cast<std::size_t>(it)];
        if (item.begin >= end) {
            break;
        }
        const int a = std::max(item.begin, begin), b = std::min(item.end, end);
        if ((a > item.begin && !safe_[static_cast<std::size_t>(a)]) || (b < item.end && !safe_[static_cast<std::size_t>(b)])) {
            measured_.clear();
            // The part is passed without its surroundings, exactly as Place does, so a joining
            // letter at the cut gets the form it will have on screen.
            ShapeInto(item.face, item.level, item.script, shapeCps_.data() + a, b - a, 0, b - a, a, measured_);
            for (const Glyph& g : measured_) {
                w += g.advance;
            }
        } else {
            w += Width(a, b);
        }
    }
    return w;
}

int TextLayout::TrimEnd(int begin, int end) const {
    while (end > begin && IsSpace(cps_[static_cast<std::size_t>(end) - 1])) {
        --end;
    }
    return end;
}

// Appends at least one line for every paragraph, in text order. Fits and Build depend on that when
// they subtract one from the line count.
void TextLayout::BreakLines(float size, const TextStyle& style, std::vector<Line>& lines) {
    lines.clear();
    const bool wrap = style.wrap && style.boxWidth > 0;
    const float maxWidth = style.boxWidth / size + kSlack;
    for (int pi = 0; pi < static_cast<int>(paragraphs_.size()); ++pi) {
        const Paragraph& p = paragraphs_[static_cast<std::size_t>(pi)];
        // An empty paragraph still gets a line, which keeps the height of a blank line. Without
        // wrapping a paragraph is one line, however wide.
        if (!wrap || p.begin == p.end) {
            lines.push_back({p.begin, TrimEnd(p.begin, p.end), pi, false, false});
            continue;
        }
        int s = p.begin;
        while (s < p.end) {
            // The furthest allowed break whose line, trailing spaces aside, fits.
            int end = -1;
            for (int k = s + 1; k <= p.end; ++k) {
                // The end of the paragraph counts as a break in any case; elsewhere a break needs
                // both permission after k - 1 and a cluster starting at k, or a ligature would be
                // split.
                if (k < p.end && !(allow_[static_cast<std::size_t>(k) - 1] && clusterStart_[static_cast<std::size_t>(k)])) {
                    // Past the box by an em with no space to hang: no later break can fit.
                    if (!IsSpace(cps_[static_cast<std::size_t>(k) - 1]) && Width(s, k) > maxWidth + 1.0f) {
                        break;
                    }
                    continue;
                }
                // Take "aa bb cc" with letters of 0.5 em, spaces of 0.25 em and a limit of 2.3 em.
                // The cut at 3 measures 1.0 and the cut at 6 measures 2.25, while the end measures
                // 3.5, so the line is [0, 5) and the next starts at 6.
                if (Measure(pi, s, TrimEnd(s, k)) > maxWidth) {
                    break;
                }
                end = k;
            }
            bool forced = false;
            if (end < 0) {
                // A word wider than the box: break between its clusters, at least one per line.
                forced = true;
                // The first cluster is taken without measuring it. If it could be refused for
                // being too wide, s would not advance and the loop would not end.
                end = s + 1;
                while (end < p.end && !clusterStart_[static_cast<std::size_t>(end)]) {
                    ++end;
                }
                for (int k = end + 1; k <= p.end; ++k) {
                    if (!clusterStart_[static_cast<std::size_t>(k)]) {
                        continue;
                    }
                    if (Measure(pi, s, k) > maxWidth) {
                        break;
                    }
                    end = k;
                }
            }
            lines.push_back({s, TrimEnd(s, end), pi, forced, false});
            s = end;
            // Covers a forced break that lands just before a space. Spaces at the start of a
            // paragraph are kept, because this runs after a line has been cut.
            while (s < p.end && IsSpace(cps_[static_cast<std::size_t>(s)])) {
                ++s; // the spaces at a break stay behind on the line before
            }
        }
    }
}

// Overwrites lines_ with the breaks for this size, so its content afterwards belongs to the last
// size tried.
bool TextLayout::Fits(float size, const TextStyle& style) {
    BreakLines(size, style, lines_);
    if (style.boxWidth > 0) {
        const float maxWidth = style.boxWidth / size + kSlack;
        for (const Line& l : lines_) {
            // A word broken between its letters counts as not fitting even though each part is
            // narrow enough, so ShrinkToFit prefers a smaller size to a broken word.
            if (l.forced || Measure(l.paragraph, l.begin, l.end) > maxWidth) {
                return false;
            }
        }
    }
    if (style.boxHeight > 0) {
        const float line = (ascender_ + descender_ + lineGap_) * size;
        // Line spacing applies between lines and not to the first: three lines of 40 pixels at a
        // spacing of 1.5 need 40 + 2 * 60 = 160.
        const float height = line + static_cast<float>(lines_.size() - 1) * line * std::max(0.1f, style.lineSpacing);
        if (height > style.boxHeight + 0.01f) {
            return false;
        }
    }
    return true;
}

// Fills ellipsis_ and ellipsisWidth_ for one line, asking for the face and script of its last
// character so that the mark matches the text it follows. With no face the mark is empty and has
// no width, and Place then adds nothing.
void TextLayout::ShapeEllipsis(const Line& line, const TextStyle& style) {
    ellipsis_.clear();
    const Paragraph& p = paragraphs_[static_cast<std::size_t>(line.paragraph)];
    const int last = line.end > line.begin ? line.end - 1 : -1;
    const hb_script_t script = last >= 0 ? scripts_[static_cast<std::size_t>(last)] : HB_SCRIPT_COMMON;
    FaceId previous = last >= 0 ? faces_[static_cast<std::size_t>(last)] : kNoFace;
    // An icon font is no sensible preference for punctuation.
    if (last >= 0 && iconFace_[static_cast<std::size_t>(last)] != kNoFace) {
        previous = kNoFace;
    }
    const char32_t mark = 0x2026;
    const FaceId face = fonts_.FaceFor(mark, script, p.han, style.bold, previous);
    if (face == kNoFace) {
        ellipsisWidth_ = 0;
        return;
    }
    const int base = static_cast<int>(cps_.size()); // clusters past the text: bytes_ gives its end
    if (fonts_.HasGlyph(face, mark)) {
        ShapeInto(face, p.rtl ? 1 : 0, script, &mark, 1, 0, 1, base, ellipsis_);
    } else {
        const char32_t dots[3] = {'.', '.', '.'};
        ShapeInto(face, p.rtl ? 1 : 0, script, dots, 3, 0, 3, base, ellipsis_);
        for (Glyph& g : ellipsis_) {
            // All three dots share one cluster, because base is the last valid index of bytes_ and
            // the second and third dot would otherwise read past it.
            g.cluster = base;
        }
    }
    ellipsisWidth_ = 0;
    for (const Glyph& g : ellipsis_) {
        ellipsisWidth_ += g.advance;
    }
}

void TextLayout::CutForEllipsis(Line& line, float size, const TextStyle& style) {
    ShapeEllipsis(line, style);
    // Without a width limit the mark is just appended; the line was flagged because later lines
    // were dropped.
    if (style.boxWidth <= 0) {
        return;
    }
    // May be negative in a very narrow box; the loops below then stop at the line's start and only
    // the mark is drawn.
    const float room = style.boxWidth / size - ellipsisWidth_ + kSlack;
    int k = line.end;
    while (k > line.begin && Width(line.begin, k) > room + 1.0f) {
        --k; // the cheap measure first: far past the room, no cut can fit
    }
    while (k > line.begin &&
           (!clusterStart_[static_cast<std::size_t>(k)] || Measure(line.paragraph, line.begin, TrimEnd(line.begin, k)) > room)) {
        --k;
    }
    // Cut after a whole word when that keeps most of the room; a lone first letter of the
    // next word reads worse than a shorter line.
    for (int w = k; w > line.begin; --w) {
        if (allow_[static_cast<std::size_t>(w) - 1] && clusterStart_[static_cast<std::size_t>(w)]) {
            if (Measure(line.paragraph, line.begin, TrimEnd(line.begin, w)) >= 0.6f * room) {
                k = w;
            }
            break;
        }
    }
    // Trimming again keeps a space from standing between the last word and the mark.
    line.end = TrimEnd(line.begin, k);
}

// Collects the line's pieces in text order, has VisualOrder arrange them, and then moves a pen
// from left to right. Positions start at x = 0, since the block's width is known only after the
// last line; Build shifts them.
void TextLayout::Place(const Line& line, float size, float baseline, LaidOutText& out) {
    pieces_.clear();
    pieceGlyphs_.clear();
    const Paragraph& p = paragraphs_[static_cast<std::size_t>(line.paragraph)];
    for (int it = FirstItemAfter(line.paragraph, line.begin); it < p.itemEnd; ++it) {
        const Item& item = items_[static_cast<std::size_t>(it)];
        if (item.begin >= line.end) {
            break;
        }
        const int a = std::max(item.begin, line.begin), b = std::min(item.end, line.end);
        Piece piece{a, b, item.level, item.face, item.glyphBegin, item.glyphEnd, false, false};
        if (a > item.begin || b < item.end) {
            // Part of a run: reuse its glyphs where HarfBuzz says the edge is safe to break,
            // shape the part on its own where it is not (a ligature or a join across it).
            int gb = 0, ge = 0;
            GlyphRange(item, a, b, gb, ge);
            const bool unsafe =
                (a > item.begin && !safe_[static_cast<std::size_t>(a)]) || (b < item.end && !safe_[static_cast<std::size_t>(b)]);
            // An empty range means the part lies inside one cluster, whose glyph belongs to an
            // earlier character, so it has to be shaped by itself.
            if (unsafe || gb >= ge) {
                piece.reshaped = true;
                piece.glyphBegin = static_cast<int>(pieceGlyphs_.size());
                ShapeInto(item.face, item.level, item.script, shapeCps_.data() + a, b - a, 0, b - a, a, pieceGlyphs_);
                piece.glyphEnd = static_cast<int>(pieceGlyphs_.size());
            } else {
                piece.glyphBegin = gb;
                piece.glyphEnd = ge;
            }
        }
        pieces_.push_back(piece);
    }
    if (line.ellipsis && !ellipsis_.empty()) {
        // The mark comes last in reading order and takes the paragraph's direction, which puts it
        // at the left end of a right-to-left line.
        pieces_.push_back(
            {line.end, line.end, p.rtl ? 1 : 0, ellipsis_[0].face, 0, static_cast<int>(ellipsis_.size()), false, true});
    }
    pieceLevels_.resize(pieces_.size());
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
        pieceLevels_[k] = static_cast<std::uint8_t>(pieces_[k].level);
    }
    VisualOrder(pieceLevels_.data(), static_cast<int>(pieces_.size()), order_);

    TextLine tl;
    tl.baseline = baseline;
    tl.begin = bytes_[static_cast<std::size_t>(line.begin)];
    tl.end = bytes_[static_cast<std::size_t>(line.end)];
    tl.rtl = p.rtl;
    tl.firstGlyph = static_cast<int>(out.glyphs.size());
    tl.firstRun = static_cast<int>(out.runs.size());
    float pen = 0;
    for (int idx : order_) {
        const Piece& pc = pieces_[static_cast<std::size_t>(idx)];
        const std::vector<Glyph>& src = pc.ellipsis ? ellipsis_ : pc.reshaped ? pieceGlyphs_ : glyphs_;
        const float x0 = pen;
        // Glyphs within a piece are already in visual order, so only whole pieces are rearranged.
        // Font offsets grow upwards and block coordinates downwards, hence the subtraction of dy.
        for (int g = pc.glyphBegin; g < pc.glyphEnd; ++g) {
            const Glyph& gl = src[static_cast<std::size_t>(g)];
            out.glyphs.push_back(
                {gl.face, gl.id, pen + gl.dx * size, baseline - gl.dy * size, bytes_[static_cast<std::size_t>(gl.cluster)]});
            pen += gl.advance * size;
        }
        out.runs.push_back({bytes_[static_cast<std::size_t>(pc.begin)], bytes_[static_cast<std::size_t>(pc.end)], pc.level,
                            pc.face, x0, pen - x0, pc.ellipsis});
    }
    tl.width = pen;
    tl.glyphCount = static_cast<int>(out.glyphs.size()) - tl.firstGlyph;
    tl.runCount = static_cast<int>(out.runs.size()) - tl.firstRun;
    out.lines.push_back(tl);
}

void TextLayout::Build(float size, bool truncate, const TextStyle& style, LaidOutText& out) {
    // Needed even after Fits, because the size search may have ended on a trial at another size.
    BreakLines(size, style, lines_);
    const float lineHeight = (ascender_ + descender_ + lineGap_) * size;
    const float advance = lineHeight * std::max(0.1f, style.lineSpacing);
    if (truncate && style.boxHeight > 0) {
        // For lines of 40 pixels, an advance of 60 and a box of 170, (170 - 40) / 60 gives 2
        // further lines, so 3 are kept. The small addend stops an exact quotient from being
        // rounded down by float error, and a box lower than one line still keeps one.
        const int room =
            style.boxHeight >= lineHeight ? static_cast<int>((style.boxHeight - lineHeight) / advance + 1e-3f) + 1 : 1;
        if (static_cast<int>(lines_.size()) > room) {
            lines_.resize(static_cast<std::size_t>(room));
            lines_.back().ellipsis = true;
            out.truncated = true;
        }
    }
    if (truncate && style.boxWidth > 0) {
        for (Line& l : lines_) {
            // Catches lines that wrapping could not narrow: unwrapped paragraphs and single
            // clusters wider than the box.
            if (Measure(l.paragraph, l.begin, l.end) * size > style.boxWidth + 0.01f) {
                l.ellipsis = true;
                out.truncated = true;
            }
        }
    }
    float widest = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].ellipsis) {
            // Cutting and placing must alternate line by line, since ellipsis_ holds the mark of
            // just the line cut last.
            CutForEllipsis(lines_[i], size, style);
        }
        // Half of the line gap goes above the text. With an ascender of 0.9, descender of 0.2 and
        // gap of 0.1 at 20 pixels, the first baseline is at 19 and, at normal spacing, the second
        // at 43.
        const float baseline = static_cast<float>(i) * advance + (lineGap_ * 0.5f + ascender_) * size;
        Place(lines_[i], size, baseline, out);
        out.brokenWords = out.brokenWords || lines_[i].forced;
        widest = std::max(widest, out.lines.back().width);
    }
    out.lineHeight = lineHeight;
    // At least the widest line, so the offsets computed below do not become negative.
    out.width = style.boxWidth > 0 ? std::max(style.boxWidth, widest) : widest;
    out.height = lines_.empty() ? 0 : lineHeight + static_cast<float>(lines_.size() - 1) * advance;
    out.fits = (style.boxWidth <= 0 || widest <= style.boxWidth + 0.5f) &&
               (style.boxHeight <= 0 || out.height <= style.boxHeight + 0.5f);
    // Align each line inside the block; by direction, left and right are start and end.
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        TextLine& l = out.lines[i];
        TextAlign a = style.align;
        // Start and end swap sides for a right-to-left paragraph, so lines of one block can align
        // differently; the first line decides for the block as a whole.
        if (style.alignByDirection && l.rtl && a != TextAlign::Center) {
            a = a == TextAlign::Left ? TextAlign::Right : TextAlign::Left;
        }
        if (i == 0) {
            out.blockAlign = a;
        }
        // Centred lines are rounded to a whole pixel: a line of 151 in a block of 200 starts at
        // 25, not 24.5.
        l.x = a == TextAlign::Left ? 0 : a == TextAlign::Right ? out.width - l.width : std::round((out.width - l.width) * 0.5f);
        for (int g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g) {
            out.glyphs[static_cast<std::size_t>(g)].x += l.x;
        }
        for (int r = l.firstRun; r < l.firstRun + l.runCount; ++r) {
            out.runs[static_cast<std::size_t>(r)].x += l.x;
        }
    }
}

} // namespace pj::desktop
