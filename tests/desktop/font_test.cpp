// Fonts and icons: each script gets a Noto face that draws it, a name mixing scripts splits into
// runs by font coverage and never draws a missing-glyph box, a missing or unreadable font falls
// back with a clear line, and every named icon draws from the icon fonts or, without them, as a
// symbol.
#include "engine/log.h"
#include "engine/ui/icons.h"
#include "engine/ui/text_language.h"
#include "platform/desktop/text_icons.h"
#include "text_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace pj::desktop::testing {
namespace {

class Fonts : public TextFixture {
protected:
    int InkOf(std::string_view text, int px = 32) {
        const LaidOutText& out = Lay(text, Style(px));
        TextBitmap b;
        TextRaster raster;
        return raster.Draw(*fonts_, out, b) ? Ink(b) : 0;
    }
};

TEST_F(Fonts, EveryScriptGetsAFaceThatDrawsIt) {
    const struct {
        const char* text;
        const char* file;
    } cases[] = {
        {"Play again", "NotoSans-Regular.ttf"},          {"Играть снова", "NotoSans-Regular.ttf"},
        {"Παίξε ξανά", "NotoSans-Regular.ttf"},          {"Chơi lại lần nữa", "NotoSans-Regular.ttf"},
        {"再玩一次", "NotoSansCJK-Regular.ttc"},         {"もう一度", "NotoSansCJK-Regular.ttc"},
        {"다시 하기", "NotoSansCJK-Regular.ttc"},        {"เล่นอีกครั้ง", "NotoSansThai-Regular.ttf"},
        {"العب مرة أخرى", "NotoSansArabic-Regular.ttf"}, {"שחק שוב", "NotoSansHebrew-Regular.ttf"},
        {"फिर से खेलें", "NotoSansDevanagari-Regular.ttf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fonts_->FontFor(c.text, false), c.file) << c.text;
        EXPECT_GT(InkOf(c.text), 40) << c.text;
        EXPECT_GE(out_.height, 30) << c.text;
    }
    EXPECT_EQ(fonts_->FontFor("Score", true), "NotoSans-Bold.ttf");
    // Han takes the regional face of the text around it, or of the label's language.
    const LaidOutText& ja = Lay("今日は", Style(32));
    EXPECT_EQ(fonts_->FaceIndex(ja.runs[0].face), 0) << "kana make it Japanese";
    TextStyle tc = Style(32);
    tc.language = "zh-Hant";
    EXPECT_EQ(fonts_->FaceIndex(Lay("今日", tc).runs[0].face), 3);
    tc.language = "zh-Hans";
    EXPECT_EQ(fonts_->FaceIndex(Lay("今日", tc).runs[0].face), 2);
}

// Song and file names come in any script: none of these may draw an empty box.
TEST_F(Fonts, FallbackNeverLeavesAMissingGlyph) {
    const char* cases[] = {
        "Ünïcödé Łódź Ærøskøbing",
        "Tiếng Việt: Những bài hát",
        "Ελληνικά τραγούδια",
        "Песни на русском",
        "Հայերեն երգեր",
        "ქართული სიმღერები",
        "أغاني عربية",
        "آهنگ‌های فارسی",
        "اردو گانے",
        "שירים בעברית",
        "हिन्दी गाने",
        "বাংলা গান",
        "தமிழ் பாடல்கள்",
        "తెలుగు పాటలు",
        "ಕನ್ನಡ ಹಾಡುಗಳು",
        "മലയാളം ഗാനങ്ങൾ",
        "ગુજરાતી ગીતો",
        "ਪੰਜਾਬੀ ਗੀਤ",
        "සිංහල ගීත",
        "เพลงไทย",
        "ເພງລາວ",
        "ចម្រៀងខ្មែរ",
        "မြန်မာသီချင်း",
        "བོད་ཀྱི་གཞས།",
        "የአማርኛ ዘፈኖች",
        "ᏣᎳᎩ",
        "日本の歌",
        "한국 노래",
        "中文歌曲",
        "中文歌曲繁體",
        "♪ ♫ ★ ✓ → ∞ ∑ ≠ ©",
        "Лебединое озеро — 白鳥の湖 — بحيرة البجع — ทะเลสาบหงส์ — 天鵝湖",
        "track_01 (レア) [אבג].mp3",
        "🔥 Summer Mix 🎵🎹🥁 ❤️ 👍🏽",
    };
    for (const char* c : cases) {
        const LaidOutText& out = Lay(c, Style(28));
        EXPECT_EQ(out.missingGlyphs, 0) << c;
        // Every run is drawn by a face that has each of its characters.
        for (const TextRun& r : out.runs) {
            for (char32_t cp : Decode(source_.substr(r.begin, r.end - r.begin))) {
                EXPECT_TRUE(fonts_->HasGlyph(r.face, cp) || IsDefaultIgnorable(cp) || cp == U' ')
                    << c << ": U+" << std::hex << static_cast<unsigned>(cp) << " in " << fonts_->FileName(r.face);
            }
        }
    }
    // A name mixing scripts is split into runs of different faces.
    const LaidOutText& mixed = Lay("Swan 白鳥 بجعة หงส์", Style(28));
    std::set<FaceId> faces;
    for (const TextRun& r : mixed.runs) {
        faces.insert(r.face);
    }
    EXPECT_GE(faces.size(), 4u);
}

// The interface languages, named as the engine reports them, pick their reading direction and
// the regional Han glyphs through their tags.
TEST_F(Fonts, InterfaceLanguagesPickTheirDirectionAndHanFace) {
    using H = HanVariant;
    const struct {
        const char* name;
        bool rtl;
        HanVariant han;
    } cases[] = {
        {"English", false, H::Simplified},
        {"Spanish", false, H::Simplified},
        {"Portuguese", false, H::Simplified},
        {"French", false, H::Simplified},
        {"German", false, H::Simplified},
        {"Italian", false, H::Simplified},
        {"Russian", false, H::Simplified},
        {"Turkish", false, H::Simplified},
        {"Arabic", true, H::Simplified},
        {"Hebrew", true, H::Simplified},
        {"Japanese", false, H::Japanese},
        {"Korean", false, H::Korean},
        {"ChineseSimplified", false, H::Simplified},
        {"ChineseTraditional", false, H::Traditional},
        {"Chinese", false, H::Simplified},
        {"Thai", false, H::Simplified},
        {"Vietnamese", false, H::Simplified},
        {"Indonesian", false, H::Simplified},
    };
    for (const auto& c : cases) {
        const std::string_view tag = LanguageTag(c.name);
        ASSERT_FALSE(tag.empty()) << c.name;
        EXPECT_EQ(IsRightToLeftLanguage(tag), c.rtl) << c.name;
        EXPECT_EQ(HanVariantFor(tag), c.han) << c.name;
        // A label of digits only reads in the interface's direction.
        TextStyle s = Style(32);
        s.language = tag;
        EXPECT_EQ(Lay("2024", s).lines[0].rtl, c.rtl) << c.name;
    }
    EXPECT_EQ(LanguageTag("Unknown"), "");
    EXPECT_EQ(LanguageTag("Klingon"), "");
}

TEST_F(Fonts, MissingAndUnreadableFontsFallBackWithAClearLine) {
    const auto dir = std::filesystem::temp_directory_path() / "pj-fonts-broken";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "NotoSans-Regular.ttf") << "this is not a font";
    LogCapture log;
    FontLibrary fonts({dir.string(), (dir / "missing").string()});
    TextLayout layout(fonts);
    LaidOutText out;
    layout.Layout("Hello", Style(32), out);
    TextBitmap b;
    TextRaster raster;
    ASSERT_TRUE(raster.Draw(fonts, out, b)); // some installed font
    EXPECT_GT(Ink(b), 20);
    EXPECT_TRUE(log.Contains("Text: cannot open font"));
    EXPECT_TRUE(log.Contains("no Noto or DejaVu font found; using"));
    // Asking again neither repeats the lines nor fails.
    log.Clear();
    layout.Layout("Hello again", Style(32), out);
    EXPECT_TRUE(raster.Draw(fonts, out, b));
    EXPECT_FALSE(log.Contains("cannot open font"));
    std::filesystem::remove_all(dir);
}

TEST_F(Fonts, EveryIconDrawsFromTheIconFonts) {
    if (fonts_->IconFace(IconFont::Awesome) == kNoFace || fonts_->IconFace(IconFont::MaterialDesign) == kNoFace) {
        GTEST_SKIP() << "fonts-font-awesome or fonts-materialdesignicons-webfont is not installed";
    }
    TextRaster raster;
    for (std::string_view name : kIconNames) {
        EXPECT_NE(IconFontGlyph(*fonts_, IconFont::MaterialDesign, name).codePoint, 0u) << name;
        if (name != "music_off" && name != "sound_off") { // Font Awesome 4 has no crossed-out note or speaker
            EXPECT_NE(IconFontGlyph(*fonts_, IconFont::Awesome, name).codePoint, 0u) << name;
        }
        const IconGlyph g = FindIconGlyph(*fonts_, name);
        EXPECT_TRUE(g.fromIconFont) << name;
        LaidOutText out;
        ASSERT_TRUE(layout_->LayoutIcon(name, 64, 64, out)) << name;
        TextBitmap b;
        ASSERT_TRUE(raster.Draw(*fonts_, out, b)) << name;
        EXPECT_GT(Ink(b), 300) << name;
        // Fitted: the ink stays inside the 64 x 64 box and fills it along one side.
        EXPECT_GE(b.originX, -1) << name;
        EXPECT_GE(b.originY, -1) << name;
        EXPECT_LE(b.originX + b.width, 65) << name;
        EXPECT_LE(b.originY + b.height, 65) << name;
        EXPECT_GE(std::max(b.width, b.height), 56) << name;
    }
    LaidOutText none;
    EXPECT_FALSE(layout_->LayoutIcon("no_such_icon", 64, 64, none));
}

TEST_F(Fonts, IconsInlineInALabel) {
    const LaidOutText& out = Lay("<icon=diamond> 250", Style(32));
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.runs.front().face, FindIconGlyph(*fonts_, "diamond").face);
    EXPECT_EQ(Visual(0), U"<icon=diamond> 250") << "the icon run stands for its tag";
    const float withIcon = out.lines[0].width;
    EXPECT_GT(withIcon, Lay(" 250", Style(32)).lines[0].width + 16);
    EXPECT_GT(InkOf("<icon=diamond>"), 100);
    // In a right-to-left label the icon stands where the tag is in reading order (the end, at
    // the left), and "back" points the way right-to-left readers go back: to the right.
    const LaidOutText& rtl = Lay("יהלומים <icon=diamond>", Style(32));
    EXPECT_EQ(rtl.runs.front().face, FindIconGlyph(*fonts_, "diamond").face);
    const auto glyphOf = [&](std::string_view text) {
        const LaidOutText& o = Lay(text, Style(32));
        for (const PlacedGlyph& g : o.glyphs) {
            if (g.face == FindIconGlyph(*fonts_, "back").face) {
                return g.glyph;
            }
        }
        return 0u;
    };
    const std::uint32_t back = glyphOf("<icon=back> Back"), backRtl = glyphOf("<icon=back> חזרה");
    EXPECT_NE(back, 0u);
    EXPECT_NE(backRtl, 0u);
    EXPECT_NE(back, backRtl);
    EXPECT_EQ(glyphOf("<icon=play> Play"), glyphOf("<icon=play> נגן")) << "play is the same in both directions";
    // Texts from outside turn tags off and show them as written.
    TextStyle plain = Style(32);
    plain.richText = false;
    Lay("<icon=diamond>", plain);
    EXPECT_EQ(Visual(0), U"<icon=diamond>");
}

TEST_F(Fonts, WithoutIconFontsIconsShowAsSymbols) {
    LogCapture log;
    FontLibrary fonts({"/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/opentype/noto"});
    ASSERT_EQ(fonts.IconFace(IconFont::Awesome), kNoFace);
    TextLayout layout(fonts);
    TextRaster raster;
    for (std::string_view name : kIconNames) {
        const IconGlyph g = FindIconGlyph(fonts, name);
        EXPECT_FALSE(g.fromIconFont) << name;
        ASSERT_NE(g.face, kNoFace) << name << " has no symbol in the text fonts";
        LaidOutText out;
        ASSERT_TRUE(layout.LayoutIcon(name, 48, 48, out)) << name;
        TextBitmap b;
        ASSERT_TRUE(raster.Draw(fonts, out, b)) << name;
        EXPECT_GT(Ink(b), 60) << name;
    }
    int said = 0;
    for (const LogCapture::Line& l : log.Lines()) {
        said += l.text.find("install fonts-font-awesome") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, 1) << "said once, with the package to install";
}

} // namespace
} // namespace pj::desktop::testing
