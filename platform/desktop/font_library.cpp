// FontLibrary: script detection, font look-up with fallbacks, SDL_ttf rendering.
#include "platform/desktop/font_library.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace pj::desktop {

namespace {

// Decodes the next UTF-8 code point; malformed bytes come out as U+FFFD, one byte each.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

enum class Script { Common, Cjk, Japanese, Korean, Thai, Arabic, Hebrew, Devanagari, Other };

Script ScriptOf(char32_t cp) {
    if (cp >= 0x3040 && cp <= 0x30FF) return Script::Japanese;
    if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F)) return Script::Korean;
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x3000 && cp <= 0x303F) ||
        (cp >= 0xFF00 && cp <= 0xFFEF)) return Script::Cjk;
    if (cp >= 0x0E00 && cp <= 0x0E7F) return Script::Thai;
    if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
        (cp >= 0xFE70 && cp <= 0xFEFF)) return Script::Arabic;
    if (cp >= 0x0590 && cp <= 0x05FF) return Script::Hebrew;
    if (cp >= 0x0900 && cp <= 0x097F) return Script::Devanagari;
    if (cp < 0x0590) return Script::Common; // Latin, Greek, Cyrillic, Armenian, punctuation
    if (cp >= 0x2000 && cp <= 0x2BFF) return Script::Common; // punctuation, symbols, arrows
    return Script::Other;
}

} // namespace

FontLibrary::FontLibrary(std::vector<std::string> folders) : folders_(std::move(folders)) {
    if (TTF_Init() == 0) {
        ttfInited_ = true;
    } else {
        Log::Error(std::string("Text: SDL_ttf failed to start (") + TTF_GetError() + "); texts are not drawn");
    }
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : open_) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    if (ttfInited_) {
        TTF_Quit();
    }
}

std::vector<std::string> FontLibrary::DefaultFolders() {
    std::vector<std::string> f;
#ifdef PONDJUMP_SOURCE_DIR
    f.push_back(std::string(PONDJUMP_SOURCE_DIR) + "/assets/fonts");
#endif
    f.push_back("/usr/share/fonts/truetype/noto");
    f.push_back("/usr/share/fonts/opentype/noto");
    f.push_back("/usr/share/fonts/truetype/dejavu");
    return f;
}

std::string FontLibrary::Locate(const std::string& file) const {
    std::error_code ec;
    for (const std::string& dir : folders_) {
        const auto p = std::filesystem::path(dir) / file;
        if (std::filesystem::is_regular_file(p, ec)) {
            return p.string();
        }
    }
    return {};
}

std::vector<std::string> FontLibrary::InstalledFonts() const {
    // Last resort: every .ttf/.otf under our folders, then under the system fonts, in a fixed
    // order so every start makes the same choice.
    std::vector<std::string> roots = folders_;
    roots.push_back("/usr/share/fonts");
    std::vector<std::string> all;
    std::error_code ec;
    for (const std::string& root : roots) {
        std::vector<std::string> found;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension().string();
            if (ext == ".ttf" || ext == ".otf") {
                found.push_back(it->path().string());
            }
        }
        std::sort(found.begin(), found.end());
        all.insert(all.end(), found.begin(), found.end());
        ec.clear();
    }
    return all;
}

std::vector<FontLibrary::Face> FontLibrary::Candidates(std::string_view utf8, bool bold) const {
    Script main = Script::Common;
    bool han = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const Script s = ScriptOf(NextCodePoint(utf8, i));
        if (s == Script::Cjk) {
            han = true;
        } else if (s != Script::Common && main == Script::Common) {
            main = s;
        }
    }
    if (main == Script::Common && han) {
        main = Script::Cjk;
    }
    const std::string w = bold ? "Bold" : "Regular";
    std::vector<Face> c;
    const std::string cjk = "NotoSansCJK-" + w + ".ttc";
    switch (main) {
    case Script::Japanese: c.push_back({cjk, 0}); break;
    case Script::Korean: c.push_back({cjk, 1}); break;
    case Script::Cjk: c.push_back({cjk, 2}); break;
    case Script::Thai: c.push_back({"NotoSansThai-" + w + ".ttf", 0, false, "Thai"}); c.push_back({"NotoSansThai-Regular.ttf", 0, false, "Thai"}); c.push_back({"NotoLoopedThai-Regular.ttf", 0, false, "Thai"}); break;
    case Script::Arabic: c.push_back({"NotoSansArabic-" + w + ".ttf", 0, true, "Arab"}); c.push_back({"NotoNaskhArabic-Regular.ttf", 0, true, "Arab"}); break;
    case Script::Hebrew: c.push_back({"NotoSansHebrew-" + w + ".ttf", 0, true, "Hebr"}); break;
    case Script::Devanagari: c.push_back({"NotoSansDevanagari-" + w + ".ttf", 0, false, "Deva"}); break;
    default: break;
    }
    c.push_back({"NotoSans-" + w + ".ttf", 0});
    c.push_back({"NotoSans-Regular.ttf", 0});
    if (main != Script::Common) {
        c.push_back({"NotoSansCJK-Regular.ttc", 2}); // wide coverage for stray symbols
    }
    c.push_back({bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf", 0});
    c.push_back({"DejaVuSans.ttf", 0});
    return c;
}

TTF_Font* FontLibrary::Open(const Face& face, int size, std::string& path) {
    auto [loc, inserted] = located_.try_emplace(face.file);
    if (inserted) {
        loc->second = face.file.find('/') != std::string::npos ? face.file : Locate(face.file);
    }
    path = loc->second;
    if (path.empty()) {
        return nullptr;
    }
    const auto key = std::make_tuple(path, face.index, size);
    if (auto it = open_.find(key); it != open_.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), size, face.index);
    if (font == nullptr) {
        Log::Warn("Text: cannot open font " + path + " (" + TTF_GetError() + "); trying another");
        loc->second.clear(); // never try this file again
        path.clear();
        return nullptr;
    }
    if (face.rtl) {
        TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
    }
    if (face.script != nullptr) {
        TTF_SetFontScriptName(font, face.script);
    }
    open_[key] = font;
    return font;
}

std::string FontLibrary::FontFor(std::string_view utf8, bool bold) {
    for (const Face& f : Candidates(utf8, bold)) {
        if (std::string p = Locate(f.file); !p.empty()) {
            return std::filesystem::path(p).filename().string();
        }
    }
    const std::vector<std::string> all = InstalledFonts();
    return all.empty() ? std::string() : std::filesystem::path(all.front()).filename().string();
}

bool FontLibrary::HasAnyFont() {
    TextBitmap probe;
    return Render("A", 16, false, 0, TextAlign::Left, probe);
}

TTF_Font* FontLibrary::Select(std::string_view utf8, bool bold, int pixelSize) {
    const std::vector<Face> faces = Candidates(utf8, bold);
    TTF_Font* font = nullptr;
    std::string path;
    for (std::size_t k = 0; k < faces.size() && font == nullptr; ++k) {
        font = Open(faces[k], pixelSize, path);
        if (font == nullptr && k == 0) {
            const std::string& want = faces[0].file;
            if (std::find(warned_.begin(), warned_.end(), want) == warned_.end()) {
                warned_.push_back(want);
                Log::Warn("Text: font " + want + " not found; falling back to another installed font");
            }
        }
    }
    if (font != nullptr) {
        return font;
    }
    // None of the faces for this script: take the first installed font that opens.
    if (!searchedAny_) {
        searchedAny_ = true;
        for (const std::string& p : InstalledFonts()) {
            std::string opened;
            if (Open({p, 0}, pixelSize, opened) != nullptr) {
                anyFont_ = p;
                break;
            }
        }
        if (anyFont_.empty()) {
            Log::Error("Text: no font found (install fonts-noto-core); texts are not drawn");
        } else {
            Log::Warn("Text: no Noto or DejaVu font found; using " + anyFont_);
        }
    }
    return anyFont_.empty() ? nullptr : Open({anyFont_, 0}, pixelSize, path);
}

namespace {

// Copies an SDL surface into straight RGBA rows.
bool ToBitmap(SDL_Surface* surf, TextBitmap& out) {
    if (surf == nullptr) {
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (rgba == nullptr) {
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out.width > 0 && out.height > 0;
}

// Which face family a script needs (0 = any face will do).
int Family(Script s) {
    switch (s) {
    case Script::Common: return 0;
    case Script::Cjk:
    case Script::Japanese:
    case Script::Korean: return 1;
    case Script::Thai: return 2;
    case Script::Arabic: return 3;
    case Script::Hebrew: return 4;
    case Script::Devanagari: return 5;
    default: return 6;
    }
}

} // namespace

bool FontLibrary::Render(std::string_view utf8, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                         TextBitmap& out) {
    if (!ttfInited_ || utf8.empty()) {
        return false;
    }
    pixelSize = std::clamp(pixelSize, 4, 512);
    // Split into runs that need different faces (SDL_ttf has no fallback of its own); spaces and
    // punctuation stay with the run they are in.
    runs_.clear();
    int family = 0;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        const int f = Family(ScriptOf(NextCodePoint(utf8, i)));
        if (f != 0 && family != 0 && f != family) {
            runs_.push_back(utf8.substr(runStart, at - runStart));
            runStart = at;
        }
        if (f != 0) {
            family = f;
        }
    }
    runs_.push_back(utf8.substr(runStart));
    const SDL_Color white{255, 255, 255, 255};
    if (runs_.size() == 1) {
        TTF_Font* font = Select(utf8, bold, pixelSize);
        if (font == nullptr) {
            return false;
        }
        TTF_SetFontWrappedAlign(font, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
        scratch_.assign(utf8.data(), utf8.size());
        return ToBitmap(TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), white,
                                                       static_cast<Uint32>(std::max(0, wrapWidth))),
                        out);
    }
    // Mixed scripts: one line, each run in its own face, on a shared baseline.
    // FIXME(mixed-script wrap): such texts do not wrap; localised strings are one script each.
    struct Piece {
        TextBitmap bmp;
        int ascent;
    };
    std::vector<Piece> pieces;
    int width = 0, above = 0, below = 0;
    for (std::string_view run : runs_) {
        TTF_Font* font = Select(run, bold, pixelSize);
        if (font == nullptr) {
            continue;
        }
        scratch_.assign(run.data(), run.size());
        Piece p;
        if (!ToBitmap(TTF_RenderUTF8_Blended(font, scratch_.c_str(), white), p.bmp)) {
            continue;
        }
        p.ascent = TTF_FontAscent(font);
        width += p.bmp.width;
        above = std::max(above, p.ascent);
        below = std::max(below, p.bmp.height - p.ascent);
        pieces.push_back(std::move(p));
    }
    if (pieces.empty() || width <= 0) {
        return false;
    }
    out.width = width;
    out.height = above + below;
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    int x = 0;
    for (const Piece& p : pieces) {
        const int top = above - p.ascent;
        for (int y = 0; y < p.bmp.height; ++y) {
            const int row = top + y;
            if (row < 0 || row >= out.height) {
                continue;
            }
            std::memcpy(out.rgba.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4,
                        p.bmp.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.bmp.width) * 4,
                        static_cast<std::size_t>(p.bmp.width) * 4);
        }
        x += p.bmp.width;
    }
    return true;
}

} // namespace pj::desktop
