// FontLibrary: the font faces text is drawn with. For each code point it picks the first face of
// its script's Noto chain that has a glyph for it (Latin/Cyrillic/Greek, CJK with the regional
// face, Thai, Arabic, Hebrew, Indic, ...), then a symbol or wide-coverage face, then any
// installed font that has one, so a name in another script than the interface never shows empty
// boxes. Faces are memory-mapped once, shaped by HarfBuzz in design units and rasterised by
// FreeType into a glyph cache. A missing or unreadable font is logged once and skipped.
// Deliberately no layout (TextLayout) and no GL (TextTextures) here.
#pragma once

#include "platform/desktop/font_library_scripts.h"

#include <hb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pj::desktop {

using FaceId = int;
inline constexpr FaceId kNoFace = -1;

// Vertical metrics in em (ascender above the baseline, descender below it, both positive).
struct FaceMetrics {
    float ascender = 0.8f, descender = 0.2f, lineGap = 0;
};

// One rasterised glyph: coverage rows, placed `left` pixels right of the pen and `top` pixels
// above the baseline.
struct GlyphImage {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<std::uint8_t> coverage;
};

enum class IconFont { Awesome, MaterialDesign };

class FontLibrary {
public:
    // Folders searched for font files, in order (default: assets/fonts next to the repo, the
    // system Noto, DejaVu and icon font folders).
    explicit FontLibrary(std::vector<std::string> folders = DefaultFolders());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static std::vector<std::string> DefaultFolders();

    // False when no font at all could be opened (texts are then not drawn).
    bool HasAnyFont();

    // The face that draws cp, a character of `script` (Common and Inherited characters take the
    // script around them). `previous` (the face of the character before) is kept for
    // punctuation, digits and marks when it has the glyph, so they stay in their run.
    // kNoFace only when no font is installed at all.
    FaceId FaceFor(char32_t cp, hb_script_t script, HanVariant han, bool bold, FaceId previous = kNoFace);
    // An icon font's face; kNoFace when it is not installed.
    FaceId IconFace(IconFont font);

    bool HasGlyph(FaceId face, char32_t cp) const;
    // The face's HarfBuzz font at a scale of one unit per font unit.
    hb_font_t* Shaper(FaceId face) const;
    int UnitsPerEm(FaceId face) const;
    const FaceMetrics& Metrics(FaceId face) const;
    // "NotoSansThai-Regular.ttf"; FaceIndex is the face's place inside a .ttc collection.
    std::string FileName(FaceId face) const;
    int FaceIndex(FaceId face) const;

    // The glyph at a pixel size, from the cache; nullptr when FreeType cannot draw it.
    // Pointers stay valid until the next TrimGlyphCache.
    const GlyphImage* Glyph(FaceId face, std::uint32_t glyph, int pixelSize);
    // Empties the glyph cache once it holds more than `maxBytes` of bitmaps.
    void TrimGlyphCache(std::size_t maxBytes = 24u << 20);

    // True the first time it is asked about `what`: for warnings said once per library.
    bool FirstTime(const std::string& what);

    // The file name of the face that draws the first letter of the text (for tests and logs);
    // "" when none.
    std::string FontFor(std::string_view utf8, bool bold);

private:
    struct Face;
    FaceId Open(const FontFile& font);
    FaceId OpenPath(const std::string& path, int index, bool quiet = false);
    std::string Locate(const std::string& file);
    const std::vector<std::string>& InstalledFonts();
    FaceId AnyFaceWith(char32_t cp);
    FaceId FirstAvailable(const std::vector<FontFile>& chain);

    std::vector<std::string> folders_;
    void* ft_ = nullptr; // FT_Library
    std::vector<std::unique_ptr<Face>> faces_;
    std::map<std::pair<std::string, int>, FaceId> byPath_; // opened, or kNoFace when it failed
    std::map<std::string, std::string> located_; // file -> full path ("" = missing)
    std::unordered_map<std::uint64_t, FaceId> choice_; // (cp, script, han, bold) -> face
    std::unordered_map<std::uint64_t, GlyphImage> glyphs_; // (face, size, glyph) -> bitmap
    std::size_t glyphBytes_ = 0;
    std::vector<std::string> warned_;
    std::vector<std::string> installed_;
    std::vector<FontFile> chain_; // scratch
    bool scannedInstalled_ = false;
    bool warnedAnyFont_ = false;
    bool warnedNoFont_ = false;
};

} // namespace pj::desktop
