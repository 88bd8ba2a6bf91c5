// TextTextures: layout + raster on a cache miss, texture look-up otherwise.
#include "platform/desktop/text_textures.h"

#include "engine/ui/text_language.h"
#include "platform/desktop/gl_painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace pj::desktop {

namespace {

// 0 at the left or top of the anchor, 0.5 in the middle, 1 at the right or bottom.
float ColumnOf(TextAlign a) { return a == TextAlign::Left ? 0.0f : a == TextAlign::Right ? 1.0f : 0.5f; }

// The result is the share of the free height that goes above the block: a 40 px block in a 100 px
// rect starts at 0, 30 or 60.
float RowOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight: return 0;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return 1;
        default: return 0.5f;
    }
}

} // namespace

// The default covers the centre column, whatever the row.
TextAlign AlignOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return TextAlign::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return TextAlign::Right;
        default: return TextAlign::Center;
    }
}

// layout_ is built on fonts_, so fonts_ has to stay declared before it in the class.
TextTextures::TextTextures(std::vector<std::string> fontFolders) : fonts_(std::move(fontFolders)), layout_(fonts_) {}

// The painter is called here, so one passed to Init must outlive this object.
TextTextures::~TextTextures() {
    if (painter_ != nullptr) {
        for (auto& [hash, e] : entries_) {
            painter_->DeleteTexture(e.texture);
        }
    }
}

// Hash takes in the same fields that Same compares. A field missing here would only cause
// collisions, but one missing from Same could return another text's texture, so a new style field
// that changes the look belongs in both.
std::uint64_t TextTextures::Hash(Kind kind, std::string_view text, const TextStyle& s) {
    std::uint64_t h = std::hash<std::string_view>{}(text);
    const auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::uint64_t>(kind));
    // Each field gets its own bits: the sizes start at bits 0 and 16, the four flags sit at 32 to
    // 35, and the enums start at 36, 40 and 44. An overlap would cost extra collisions, not a
    // wrong match.
    mix(static_cast<std::uint64_t>(s.pixelSize) | (static_cast<std::uint64_t>(s.minPixelSize) << 16) |
        (static_cast<std::uint64_t>(s.bold) << 32) | (static_cast<std::uint64_t>(s.wrap) << 33) |
        (static_cast<std::uint64_t>(s.alignByDirection) << 34) | (static_cast<std::uint64_t>(s.richText) << 35) |
        (static_cast<std::uint64_t>(s.align) << 36) | (static_cast<std::uint64_t>(s.overflow) << 40) |
        (static_cast<std::uint64_t>(s.direction) << 44));
    // Floats go in by bit pattern, so fractional differences count too; callers that want fewer
    // misses round the box first.
    mix(std::bit_cast<std::uint32_t>(s.boxWidth) | (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(s.boxHeight)) << 32));
    mix(std::bit_cast<std::uint32_t>(s.lineSpacing) | (static_cast<std::uint64_t>(s.rim) << 32));
    mix(std::hash<std::string_view>{}(s.language));
    return h;
}

// The language is compared with k.language, because the style stored in a key has its own language
// view emptied.
bool TextTextures::Same(const Key& k, Kind kind, std::string_view text, const TextStyle& s) {
    const TextStyle& t = k.style;
    return k.kind == kind && k.text == text && k.language == s.language && t.pixelSize == s.pixelSize &&
           t.minPixelSize == s.minPixelSize && t.bold == s.bold && t.wrap == s.wrap && t.alignByDirection == s.alignByDirection &&
           t.richText == s.richText && t.align == s.align && t.overflow == s.overflow && t.direction == s.direction &&
           t.boxWidth == s.boxWidth && t.boxHeight == s.boxHeight && t.lineSpacing == s.lineSpacing && t.rim == s.rim;
}

// Looks up by hash, confirms with Same, and on a miss lays out, rasterises and uploads before
// storing the entry. Null means there is nothing to draw. Use the returned pointer before the next
// Find or EndFrame, which may overwrite or erase the entry.
const TextTextures::Entry* TextTextures::Find(Kind kind, std::string_view text, const TextStyle& style) {
    const std::uint64_t hash = Hash(kind, text, style);
    auto it = entries_.find(hash);
    if (it != entries_.end() && Same(it->second.key, kind, text, style)) {
        it->second.lastUsed = now_;
        // Entries without a texture are kept as well, so a text with no ink is not laid out again
        // on every call.
        return it->second.texture ? &it->second : nullptr;
    }
    ++layouts_;
    Entry e;
    e.key.kind = kind;
    e.key.text.assign(text);
    e.key.language.assign(style.language);
    e.key.style = style;
    // The view points into the caller's string, which may be gone by the next look-up; the key
    // owns a copy in `language`.
    e.key.style.language = {};
    e.lastUsed = now_;
    // Both branches fill laid_. The icon call reports success itself, while for text the comma
    // expression runs Layout and then judges by whether any glyphs came out.
    const bool laidOut = kind == Kind::Icon ? layout_.LayoutIcon(text, style.boxWidth, style.boxHeight, laid_,
                                                                 style.direction == TextDirection::RightToLeft)
                                            : (layout_.Layout(text, style, laid_), !laid_.glyphs.empty());
    if (laidOut && raster_.Draw(fonts_, laid_, bitmap_) && painter_ != nullptr) {
        // Size and origin are read through `image`, so they match the uploaded pixels with or
        // without a rim.
        const TextBitmap* image = &bitmap_;
        if (style.rim > 0) {
            AddTextRim(bitmap_, style.rim, rimmed_, rimScratch_);
            image = &rimmed_;
        }
        e.texture = painter_->CreateTexture(image->width, image->height, image->rgba.data());
        e.bitmap.width = image->width;
        e.bitmap.height = image->height;
        e.bitmap.originX = image->originX;
        e.bitmap.originY = image->originY;
        e.blockWidth = laid_.width;
        e.blockHeight = laid_.height;
        e.blockAlign = laid_.blockAlign;
    }
    // An entry found here has the same hash but a different key. The newcomer replaces it, and the
    // old texture is released first or its handle would be lost. Two colliding texts drawn in turn
    // would be laid out each time.
    if (it != entries_.end()) {
        if (painter_ != nullptr) {
            painter_->DeleteTexture(it->second.texture);
        }
        it->second = std::move(e);
    } else {
        it = entries_.emplace(hash, std::move(e)).first;
    }
    return it->second.texture ? &it->second : nullptr;
}

TextStyle TextTextures::LabelStyle(const Text& text, float w, float h, float scale) {
    TextStyle st;
    st.pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale));
    // The floor of 1 keeps a tiny scale from rounding the minimum size to 0: 10 * 0.04 gives 0,
    // raised to 1.
    st.minPixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.minFontSize) * scale)));
    st.bold = text.bold;
    // Whole pixels, so a rect that grows by fractions (a tween) does not lay the text out again.
    st.boxWidth = std::round(std::max(0.0f, w));
    // Overflowing text ignores the rect's height, and a constant 0 keeps height changes from
    // making new cache entries.
    st.boxHeight = text.overflow == TextOverflow::Overflow ? 0 : std::round(std::max(0.0f, h));
    st.wrap = text.wrap;
    st.align = AlignOf(text.alignment);
    st.alignByDirection = text.alignByDirection;
    st.overflow = text.overflow;
    st.lineSpacing = text.lineSpacing;
    st.direction = text.direction;
    st.richText = text.richText;
    st.language = text.language.empty() ? std::string_view(Text::interfaceLanguage) : std::string_view(text.language);
    // Light text gets a dark rim, so the HUD reads on a light sky as well as a dark one.
    const float luma = 0.2126f * text.color.r + 0.7152f * text.color.g + 0.0722f * text.color.b;
    // White has luma 1 and gets a rim, pure red has about 0.21 and gets none. The width is 6% of
    // the size held to 2 to 4 pixels: 20 px text gets 2, 50 px gets 3, 100 px gets 4. The colour
    // is not part of the key, but crossing the threshold changes the rim and so the entry.
    st.rim = luma > 0.5f ? static_cast<int>(std::lround(std::clamp(static_cast<float>(st.pixelSize) * 0.06f, 2.0f, 4.0f))) : 0;
    return st;
}

bool TextTextures::Label(const Text& text, float x, float yTop, float w, float h, float scale, Quad& out) {
    const TextStyle st = LabelStyle(text, w, h, scale);
    if (text.text.empty() || st.pixelSize <= 0) {
        return false;
    }
    const Entry* e = Find(Kind::Label, text.text, st);
    if (e == nullptr) {
        return false;
    }
    // The column comes from the laid-out block, not the requested style. In a 200 px rect at x =
    // 100, an 80 px block starts at 100, 160 or 220; a centred block wider than the rect sticks
    // out equally on both sides.
    const float bx = x + (w - e->blockWidth) * ColumnOf(e->blockAlign);
    const float by = yTop + (h - e->blockHeight) * RowOf(text.alignment);
    out.texture = e->texture;
    // The block corner is rounded before the whole-pixel origin is added, so texels line up with
    // screen pixels.
    out.x = std::round(bx) + static_cast<float>(e->bitmap.originX);
    out.y = std::round(by) + static_cast<float>(e->bitmap.originY);
    out.width = static_cast<float>(e->bitmap.width);
    out.height = static_cast<float>(e->bitmap.height);
    return true;
}

bool TextTextures::Icon(std::string_view name, float x, float yTop, float w, float h, Quad& out) {
    TextStyle st;
    // An icon is sized by its box alone; its name serves as the text in the cache key.
    st.pixelSize = 0;
    st.boxWidth = std::round(w);
    st.boxHeight = std::round(h);
    // An icon that points (back) points the other way when the interface reads right to left.
    st.direction = IsRightToLeftLanguage(Text::interfaceLanguage) ? TextDirection::RightToLeft : TextDirection::LeftToRight;
    // Direction is part of the key, so after a change of interface language the icon gets a
    // separate entry.
    const Entry* e = Find(Kind::Icon, name, st);
    if (e == nullptr) {
        return false;
    }
    out.texture = e->texture;
    out.x = std::round(x + (w - e->blockWidth) * 0.5f) + static_cast<float>(e->bitmap.originX);
    out.y = std::round(yTop + (h - e->blockHeight) * 0.5f) + static_cast<float>(e->bitmap.originY);
    out.width = static_cast<float>(e->bitmap.width);
    out.height = static_cast<float>(e->bitmap.height);
    return true;
}

bool TextTextures::Caption(std::string_view text, int pixelSize, bool bold, TextAnchor anchor, Quad& out) {
    if (text.empty() || pixelSize <= 0) {
        return false;
    }
    TextStyle st;
    st.pixelSize = pixelSize;
    st.bold = bold;
    st.wrap = false;
    st.align = AlignOf(anchor);
    st.language = Text::interfaceLanguage;
    const Entry* e = Find(Kind::Caption, text, st);
    if (e == nullptr) {
        return false;
    }
    out.texture = e->texture;
    // The anchor is the zero point, so the block shifts back by its share of its own size: 80 px
    // wide and right-aligned, it starts at -80. Unlike labels, the result is not rounded before
    // the origin is added.
    out.x = -e->blockWidth * ColumnOf(st.align) + static_cast<float>(e->bitmap.originX);
    out.y = -e->blockHeight * RowOf(anchor) + static_cast<float>(e->bitmap.originY);
    out.width = static_cast<float>(e->bitmap.width);
    out.height = static_cast<float>(e->bitmap.height);
    return true;
}

// A sweep needs both enough time since the last one and at least kSweepFrom entries, so a smaller
// cache keeps its old textures.
void TextTextures::EndFrame() {
    if (now_ - lastSweep_ < kSweepSeconds || entries_.size() < kSweepFrom) {
        return;
    }
    lastSweep_ = now_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (now_ - it->second.lastUsed > kUnusedSeconds) {
            if (painter_ != nullptr) {
                painter_->DeleteTexture(it->second.texture);
            }
            // erase returns the next entry, so the loop advances only in the other branch.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace pj::desktop
