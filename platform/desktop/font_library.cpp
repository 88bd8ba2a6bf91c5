// FontLibrary: font look-up with fallbacks, HarfBuzz faces, FreeType glyph cache.
#include "platform/desktop/font_library.h"

#include "engine/log.h"
#include "platform/desktop/utf8_code_points.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace pj::desktop {

// Chooses a font face for each character and turns its glyphs into coverage images. FaceFor walks
// the preferred fonts for a script, then any installed font, and remembers the choice; Open,
// Locate and OpenPath turn file names into faces, each opened once. A FaceId is an index into
// faces_, which only grows until the library is destroyed, so ids stay valid. HarfBuzz and
// FreeType work on the same file bytes: the HarfBuzz font is made on opening and serves look-up
// and shaping, the FreeType face only when Glyph first draws from it.
struct FontLibrary::Face {
    std::string path;
    int index = 0;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    int upem = 1000;
    FaceMetrics metrics;
    FT_Face ft = nullptr; // opened on the first glyph drawn, over the same mapped bytes
    bool ftFailed = false;
    int ftPixels = 0;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        // FreeType reads the blob's bytes in place, so its face must go before the blob. The
        // HarfBuzz destroy calls accept null, which covers a face that was only half opened.
        if (ft != nullptr) {
            FT_Done_Face(ft);
        }
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

namespace {

// Spaces, digits, most punctuation and combining marks belong to no single script, so they say
// nothing about which font a text needs.
bool IsWeakScript(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

} // namespace

// If FreeType fails, ft_ stays null and Glyph returns null, while face look-up and measuring still
// work through HarfBuzz.
FontLibrary::FontLibrary(std::vector<std::string> folders) : folders_(std::move(folders)) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) {
        ft_ = lib;
    } else {
        Log::Error("Text: FreeType failed to start; texts are not drawn");
    }
}

FontLibrary::~FontLibrary() {
    faces_.clear(); // before the library they belong to
    if (ft_ != nullptr) {
        FT_Done_FreeType(static_cast<FT_Library>(ft_));
    }
}

std::vector<std::string> FontLibrary::DefaultFolders() {
    std::vector<std::string> f;
#ifdef PONDJUMP_SOURCE_DIR
    // Folder order is priority: Locate takes the first match, so a font shipped with the sources
    // wins over a system copy of the same name.
    f.push_back(std::string(PONDJUMP_SOURCE_DIR) + "/assets/fonts");
#endif
    f.push_back("/usr/share/fonts/truetype/noto");
    f.push_back("/usr/share/fonts/opentype/noto");
    f.push_back("/usr/share/fonts/truetype/dejavu");
    f.push_back("/usr/share/fonts/truetype/font-awesome");
    f.push_back("/usr/share/fonts/truetype/materialdesignicons-webfont");
    f.push_back("/usr/share/fonts/truetype/ancient-scripts"); // Symbola: emoji, drawn in one colour
    return f;
}

std::string FontLibrary::Locate(const std::string& file) {
    // The entry is created empty before the search, so a miss is remembered too: a font installed
    // later is not noticed by this library object.
    auto [it, inserted] = located_.try_emplace(file);
    if (!inserted) {
        return it->second;
    }
    std::error_code ec;
    // A name with a slash is taken as a path of its own and is not looked up in the folders.
    if (file.find('/') != std::string::npos) {
        if (std::filesystem::is_regular_file(file, ec)) {
            it->second = file;
        }
        return it->second;
    }
    for (const std::string& dir : folders_) {
        const auto p = std::filesystem::path(dir) / file;
        if (std::filesystem::is_regular_file(p, ec)) {
            it->second = p.string();
            break;
        }
    }
    return it->second;
}

const std::vector<std::string>& FontLibrary::InstalledFonts() {
    // Last resort: every font under our folders, then under the system fonts, in a fixed order
    // so every start makes the same choice.
    if (scannedInstalled_) {
        return installed_;
    }
    scannedInstalled_ = true;
    std::vector<std::string> roots = folders_;
    roots.push_back("/usr/share/fonts");
    std::error_code ec;
    for (const std::string& root : roots) {
        std::vector<std::string> found;
        // A missing or unreadable root sets ec, which ends this loop; ec is cleared below so that
        // the next root is still scanned.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension().string();
            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") {
                found.push_back(it->path().string());
            }
        }
        // Directory order is not fixed, so each root's files are sorted. Sorting per root rather
        // than all together keeps our folders ahead of the system ones.
        std::sort(found.begin(), found.end());
        for (std::string& p : found) {
            // Folders that lie below /usr/share/fonts are met twice; the earlier place in the list
            // counts.
            if (std::find(installed_.begin(), installed_.end(), p) == installed_.end()) {
                installed_.push_back(std::move(p));
            }
        }
        ec.clear();
    }
    return installed_;
}

FaceId FontLibrary::OpenPath(const std::string& path, int index, bool quiet) {
    const auto key = std::make_pair(path, index);
    if (auto it = byPath_.find(key); it != byPath_.end()) {
        return it->second;
    }
    // Entered as a failure first, so each early return below leaves it on record and a bad file is
    // neither read nor logged again.
    byPath_[key] = kNoFace;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) {
        if (!quiet) {
            Log::Warn("Text: cannot open font " + path + " (unreadable); trying another");
        }
        return kNoFace;
    }
    auto f = std::make_unique<Face>();
    f->path = path;
    f->index = index;
    f->blob = blob;
    f->face = hb_face_create(blob, static_cast<unsigned>(index));
    // HarfBuzz returns an empty face instead of an error for bytes that are not a font; having no
    // glyphs gives it away.
    if (hb_face_get_glyph_count(f->face) == 0) {
        if (!quiet) {
            Log::Warn("Text: cannot open font " + path + " (not a font file); trying another");
        }
        return kNoFace;
    }
    f->font = hb_font_create(f->face);
    // The lower bound keeps the divisions below away from zero. With the scale set to the em size,
    // HarfBuzz reports distances in font units.
    f->upem = static_cast<int>(std::max(16u, hb_face_get_upem(f->face)));
    hb_font_set_scale(f->font, f->upem, f->upem);
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(f->font, &ext) && ext.ascender > 0) {
        const float em = static_cast<float>(f->upem);
        f->metrics.ascender = static_cast<float>(ext.ascender) / em;
        // HarfBuzz gives the descender as negative below the baseline; it is stored as a positive
        // share of the em. At 1000 units, -293 becomes 0.293.
        f->metrics.descender = static_cast<float>(-ext.descender) / em;
        f->metrics.lineGap = static_cast<float>(std::max(0, ext.line_gap)) / em;
    }
    const FaceId id = static_cast<FaceId>(faces_.size());
    faces_.push_back(std::move(f));
    byPath_[key] = id;
    return id;
}

FaceId FontLibrary::Open(const FontFile& font) {
    const std::string path = Locate(font.file);
    return path.empty() ? kNoFace : OpenPath(path, font.index);
}

FaceId FontLibrary::FirstAvailable(const std::vector<FontFile>& chain) {
    for (const FontFile& s : chain) {
        if (const FaceId id = Open(s); id != kNoFace) {
            return id;
        }
    }
    return kNoFace;
}

// Tries installed fonts in their fixed order and stops at the first that has cp; cp 0 accepts any
// font that opens. Only the first face of a collection is tried. Faces opened on the way stay
// open, so a rare character can be costly the first time.
FaceId FontLibrary::AnyFaceWith(char32_t cp) {
    for (const std::string& p : InstalledFonts()) {
        const FaceId id = OpenPath(p, 0, true);
        if (id != kNoFace && (cp == 0 || HasGlyph(id, cp))) {
            return id;
        }
    }
    return kNoFace;
}

// FaceFor falls back to any font that opens, even one without an 'A', so kNoFace here means that
// no font could be opened at all.
bool FontLibrary::HasAnyFont() { return FaceFor('A', HB_SCRIPT_LATIN, HanVariant::Simplified, false) != kNoFace; }

FaceId FontLibrary::FaceFor(char32_t cp, hb_script_t script, HanVariant han, bool bold, FaceId previous) {
    const hb_script_t own = hb_unicode_script(hb_unicode_funcs_get_default(), cp);
    // A space or digit inside a run stays in the run's font instead of splitting it. This comes
    // before the cache because the answer depends on previous, which is not part of the key.
    if (previous != kNoFace && IsWeakScript(own) && (IsDefaultIgnorable(cp) || HasGlyph(previous, cp))) {
        return previous;
    }
    // The weak scripts are folded into one so that they share cache entries and a font chain.
    if (IsWeakScript(script)) {
        script = HB_SCRIPT_COMMON;
    }
    // Bits 0 to 20 hold the code point (at most 0x10FFFF), 21 and 22 the Han variant, 23 bold, and
    // 24 upwards the 32-bit script tag. A bold 'A' has 0x800041 in the low 24 bits when the
    // variant is 0. A variant above 3 would spill into the bold bit.
    const std::uint64_t key = static_cast<std::uint64_t>(cp) | (static_cast<std::uint64_t>(han) << 21) |
                              (static_cast<std::uint64_t>(bold) << 23) | (static_cast<std::uint64_t>(script) << 24);
    if (auto it = choice_.find(key); it != choice_.end()) {
        return it->second;
    }
    ScriptFonts(script, han, bold, chain_);
    FaceId chosen = kNoFace, first = kNoFace;
    for (std::size_t k = 0; k < chain_.size() && chosen == kNoFace; ++k) {
        const FaceId id = Open(chain_[k]);
        if (id == kNoFace) {
            // Only the preferred font is worth a warning, once per file name; gaps further down
            // the chain are passed over silently.
            if (k == 0 && FirstTime(chain_[0].file)) {
                Log::Warn("Text: font " + chain_[0].file + " not found; falling back to another installed font");
            }
            continue;
        }
        // The first font that opens is kept even if it lacks the character, since it supplies the
        // missing-glyph box below.
        if (first == kNoFace) {
            first = id;
        }
        if (IsDefaultIgnorable(cp) || HasGlyph(id, cp)) {
            chosen = id;
        }
    }
    if (chosen == kNoFace) {
        chosen = AnyFaceWith(cp);
        if (chosen != kNoFace && first == kNoFace && !warnedAnyFont_) {
            warnedAnyFont_ = true;
            Log::Warn("Text: no Noto or DejaVu font found; using " + faces_[static_cast<std::size_t>(chosen)]->path);
        }
    }
    if (chosen == kNoFace) {
        // No font has it: the script's own face draws its missing-glyph box.
        chosen = first != kNoFace ? first : AnyFaceWith(0);
        if (chosen == kNoFace && !warnedNoFont_) {
            warnedNoFont_ = true;
            Log::Error("Text: no font found (install fonts-noto-core); texts are not drawn");
        }
    }
    // Failures are stored as well, so a character no font has does not set off the long search
    // again.
    choice_[key] = chosen;
    return chosen;
}

FaceId FontLibrary::IconFace(IconFont font) {
    return Open({font == IconFont::Awesome ? "fontawesome-webfont.ttf" : "materialdesignicons-webfont.ttf", 0});
}

bool FontLibrary::HasGlyph(FaceId face, char32_t cp) const {
    if (face < 0 || static_cast<std::size_t>(face) >= faces_.size()) {
        return false;
    }
    hb_codepoint_t g = 0;
    // Glyph 0 is the font's missing-glyph box, so it counts as not found.
    return hb_font_get_nominal_glyph(faces_[static_cast<std::size_t>(face)]->font, cp, &g) && g != 0;
}

// Needs an id from a successful open: a negative one becomes a huge index and at() throws. The
// same holds for UnitsPerEm and Metrics.
hb_font_t* FontLibrary::Shaper(FaceId face) const { return faces_.at(static_cast<std::size_t>(face))->font; }

int FontLibrary::UnitsPerEm(FaceId face) const { return faces_.at(static_cast<std::size_t>(face))->upem; }

const FaceMetrics& FontLibrary::Metrics(FaceId face) const { return faces_.at(static_cast<std::size_t>(face))->metrics; }

std::string FontLibrary::FileName(FaceId face) const {
    if (face < 0 || static_cast<std::size_t>(face) >= faces_.size()) {
        return {};
    }
    return std::filesystem::path(faces_[static_cast<std::size_t>(face)]->path).filename().string();
}

int FontLibrary::FaceIndex(FaceId face) const { return face < 0 ? 0 : faces_.at(static_cast<std::size_t>(face))->index; }

// Names the font of the first character with a script of its own: in "12 a" the 'a' decides. If
// there is none, as in "123", the last character is used; empty text gives an empty name.
std::string FontLibrary::FontFor(std::string_view utf8, bool bold) {
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        const hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), cp);
        if (!IsWeakScript(s) || i >= utf8.size()) {
            return FileName(FaceFor(cp, s, HanVariant::Simplified, bold));
        }
    }
    return {};
}

// Draws a glyph on first use and serves it from the cache afterwards. The pointer leads into
// glyphs_, so it must not be kept across TrimGlyphCache.
const GlyphImage* FontLibrary::Glyph(FaceId face, std::uint32_t glyph, int pixelSize) {
    if (face < 0 || static_cast<std::size_t>(face) >= faces_.size() || ft_ == nullptr) {
        return nullptr;
    }
    pixelSize = std::clamp(pixelSize, 1, 2048);
    // The clamp keeps the size within the 12 bits from 32 to 43; the glyph index lies below them
    // and the face above.
    const std::uint64_t key = (static_cast<std::uint64_t>(face) << 44) | (static_cast<std::uint64_t>(pixelSize) << 32) | glyph;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return &it->second;
    }
    Face& f = *faces_[static_cast<std::size_t>(face)];
    // Tried once per face: after a failure ftFailed stops further attempts and repeated log lines.
    if (f.ft == nullptr && !f.ftFailed) {
        unsigned len = 0;
        const char* data = hb_blob_get_data(f.blob, &len);
        if (FT_New_Memory_Face(static_cast<FT_Library>(ft_), reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(len),
                               f.index, &f.ft) != 0) {
            f.ft = nullptr;
            f.ftFailed = true;
            Log::Warn("Text: FreeType cannot draw " + f.path + "; its glyphs are left out");
        }
    }
    if (f.ft == nullptr) {
        return nullptr;
    }
    GlyphImage img;
    // A FreeType face holds one current size, so it is set again only when the request differs
    // from the last one.
    if (f.ftPixels != pixelSize) {
        FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(pixelSize));
        f.ftPixels = pixelSize;
    }
    // Light hinting: crisp rows without moving glyphs sideways, since HarfBuzz placed them.
    if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_TARGET_LIGHT) == 0 && FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        // This bitmap belongs to the face and is overwritten by the next glyph loaded, so its
        // pixels are copied out.
        const FT_Bitmap& bm = f.ft->glyph->bitmap;
        img.width = static_cast<int>(bm.width);
        img.height = static_cast<int>(bm.rows);
        img.left = f.ft->glyph->bitmap_left;
        img.top = f.ft->glyph->bitmap_top;
        img.coverage.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
        for (int y = 0; y < img.height; ++y) {
            // Source rows lie pitch bytes apart and may carry padding; the copy is packed to
            // exactly width bytes per row.
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            std::uint8_t* dst = img.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width);
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (int x = 0; x < img.width; ++x) {
                    // One bit per pixel, highest bit first: x = 10 reads byte 1 with mask 0x20.
                    dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                }
            } else {
                std::memcpy(dst, row, static_cast<std::size_t>(img.width));
            }
        }
    }
    // A glyph that failed to load is cached as an empty image and not retried. Adding the struct
    // size makes empty images count towards the limit too.
    glyphBytes_ += img.coverage.size() + sizeof(GlyphImage);
    return &glyphs_.emplace(key, std::move(img)).first->second;
}

bool FontLibrary::FirstTime(const std::string& what) {
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) {
        return false;
    }
    warned_.push_back(what);
    return true;
}

// Drops everything at once rather than the oldest entries; glyphs still in use are drawn again on
// request. Faces and font choices are kept.
void FontLibrary::TrimGlyphCache(std::size_t maxBytes) {
    if (glyphBytes_ > maxBytes) {
        glyphs_.clear();
        glyphBytes_ = 0;
    }
}

} // namespace pj::desktop
