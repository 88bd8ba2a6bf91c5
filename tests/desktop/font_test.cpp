// Fonts: each script of the localisation table gets a Noto face that draws it; a missing or
// unreadable font falls back to another installed one with a clear line, never a crash.
#include "engine/log.h"
#include "platform/desktop/font_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pj::desktop {
namespace {

int Ink(const TextBitmap& b) {
    int n = 0;
    for (std::size_t i = 3; i < b.rgba.size(); i += 4) {
        n += b.rgba[i] > 128 ? 1 : 0;
    }
    return n;
}

TEST(Fonts, EveryScriptGetsAFaceThatDrawsIt) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")) {
        GTEST_SKIP() << "fonts-noto-core is not installed";
    }
    FontLibrary fonts;
    const struct {
        const char* text;
        const char* file;
    } cases[] = {
        {"Play again", "NotoSans-Regular.ttf"},
        {"Играть снова", "NotoSans-Regular.ttf"},
        {"Παίξε ξανά", "NotoSans-Regular.ttf"},
        {"再玩一次", "NotoSansCJK-Regular.ttc"},
        {"もう一度", "NotoSansCJK-Regular.ttc"},
        {"다시 하기", "NotoSansCJK-Regular.ttc"},
        {"เล่นอีกครั้ง", "NotoSansThai-Regular.ttf"},
        {"العب مرة أخرى", "NotoSansArabic-Regular.ttf"},
        {"שחק שוב", "NotoSansHebrew-Regular.ttf"},
        {"फिर से खेलें", "NotoSansDevanagari-Regular.ttf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fonts.FontFor(c.text, false), c.file) << c.text;
        TextBitmap b;
        ASSERT_TRUE(fonts.Render(c.text, 32, false, 0, TextAlign::Left, b)) << c.text;
        EXPECT_GT(Ink(b), 40) << c.text;
        EXPECT_GE(b.height, 30) << c.text;
    }
    // Bold has its own face; wrapping makes more lines.
    EXPECT_EQ(fonts.FontFor("Score", true), "NotoSans-Bold.ttf");
    TextBitmap one, wrapped;
    ASSERT_TRUE(fonts.Render("a few words that wrap", 32, false, 0, TextAlign::Center, one));
    ASSERT_TRUE(fonts.Render("a few words that wrap", 32, false, 120, TextAlign::Center, wrapped));
    EXPECT_GT(wrapped.height, 2 * one.height);
    // A text mixing scripts draws each run in its own face: as wide as its parts together.
    TextBitmap mixed, han, thai, arabic;
    ASSERT_TRUE(fonts.Render("分数สวัสดีمرحبا", 32, false, 0, TextAlign::Left, mixed));
    ASSERT_TRUE(fonts.Render("分数", 32, false, 0, TextAlign::Left, han));
    ASSERT_TRUE(fonts.Render("สวัสดี", 32, false, 0, TextAlign::Left, thai));
    ASSERT_TRUE(fonts.Render("مرحبا", 32, false, 0, TextAlign::Left, arabic));
    EXPECT_EQ(mixed.width, han.width + thai.width + arabic.width);
    EXPECT_EQ(Ink(mixed), Ink(han) + Ink(thai) + Ink(arabic));
    TextBitmap none;
    EXPECT_FALSE(fonts.Render("", 32, false, 0, TextAlign::Left, none));
}

TEST(Fonts, MissingAndUnreadableFontsFallBackWithAClearLine) {
    const auto dir = std::filesystem::temp_directory_path() / "pj-fonts-broken";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "NotoSans-Regular.ttf") << "this is not a font";
    LogCapture log;
    FontLibrary fonts({dir.string(), (dir / "missing").string()});
    TextBitmap b;
    ASSERT_TRUE(fonts.Render("Hello", 32, false, 0, TextAlign::Left, b)); // some installed font
    EXPECT_GT(Ink(b), 20);
    EXPECT_TRUE(log.Contains("Text: cannot open font"));
    EXPECT_TRUE(log.Contains("no Noto or DejaVu font found; using"));
    // Asking again neither repeats the lines nor fails.
    log.Clear();
    ASSERT_TRUE(fonts.Render("Hello again", 32, false, 0, TextAlign::Left, b));
    EXPECT_FALSE(log.Contains("cannot open font"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace pj::desktop
