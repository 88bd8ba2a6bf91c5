// FontLibrary: turns UTF-8 text into straight-alpha RGBA bitmaps with SDL_ttf, picking a Noto
// font by the script of the text (Latin/Cyrillic/Greek, CJK with the right regional face,
// Thai, Arabic and Hebrew right-to-left, Devanagari, ...). A missing or unreadable font is
// logged once and replaced by the next installed one; with no font at all, texts are skipped.
// Deliberately no glyph atlas: the renderer caches whole strings as textures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace pj::desktop {

struct TextBitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // white glyphs, coverage in alpha
};

enum class TextAlign { Left, Center, Right };

class FontLibrary {
public:
    // Folders searched for font files, in order (default: assets/fonts next to the repo, the
    // system Noto and DejaVu folders).
    explicit FontLibrary(std::vector<std::string> folders = DefaultFolders());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static std::vector<std::string> DefaultFolders();

    // False when no font at all could be opened (texts are then not drawn).
    bool HasAnyFont();
    // Renders text (lines split at '\n', wrapped at wrapWidth pixels when > 0). False for empty
    // text or when no font can draw it.
    bool Render(std::string_view utf8, int pixelSize, bool bold, int wrapWidth, TextAlign align, TextBitmap& out);
    // The font file Render would use for this text (for tests and logs); "" when none.
    std::string FontFor(std::string_view utf8, bool bold);

private:
    struct Face {
        std::string file; // file name, e.g. "NotoSansThai-Regular.ttf", or a full path
        int index = 0;    // face index inside a .ttc collection
        bool rtl = false;
        const char* script = nullptr; // HarfBuzz script tag, nullptr = let it guess
    };
    std::vector<Face> Candidates(std::string_view utf8, bool bold) const;
    TTF_Font* Open(const Face& face, int size, std::string& path);
    TTF_Font* Select(std::string_view utf8, bool bold, int pixelSize);
    std::string Locate(const std::string& file) const;
    std::vector<std::string> InstalledFonts() const;

    std::vector<std::string> folders_;
    bool ttfInited_ = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
    std::map<std::string, std::string> located_; // file -> full path ("" = missing)
    std::vector<std::string> warned_;
    std::string anyFont_;
    bool searchedAny_ = false;
    std::string scratch_;
    std::vector<std::string_view> runs_;
};

} // namespace pj::desktop
