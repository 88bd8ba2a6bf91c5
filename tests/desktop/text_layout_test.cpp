// Text layout without a window: mixed right-to-left and left-to-right text reads in the right
// order, Thai breaks between words, CJK between characters (never before closing
// punctuation), and wrapped lines of every interface language stay inside their box without
// losing a character.
#include "text_fixture.h"

#include "platform/desktop/text_breaks.h"
#include "platform/desktop/utf8_code_points.h"

#include <algorithm>
#include <set>

namespace pj::desktop::testing {
namespace {

class TextLayoutTest : public TextFixture {};

TEST_F(TextLayoutTest, MixedDirectionsReadInVisualOrder) {
    const struct {
        const char* text;
        TextDirection direction;
        const char32_t* visual; // code points from left to right
        bool rtl;
    } cases[] = {
        {"abc אבג", TextDirection::Auto, U"abc גבא", false},
        {"אבג abc", TextDirection::Auto, U"abc גבא", true},
        {"שיר 2 של 3", TextDirection::Auto, U"3 לש 2 ריש", true},
        {"Song: שלום עולם (Remix)", TextDirection::Auto, U"Song: םלוע םולש (Remix)", false},
        {"المستوى 12", TextDirection::Auto, U"12 ىوتسملا", true},
        {"Level 3 مستوى", TextDirection::Auto, U"Level 3 ىوتسم", false},
        {"Hello!", TextDirection::RightToLeft, U"!Hello", true},
        {"שלום עולם", TextDirection::LeftToRight, U"םלוע םולש", false},
        {"מ-10 עד 20 נקודות", TextDirection::Auto, U"תודוקנ 20 דע 10-מ", true},
        {"123", TextDirection::Auto, U"123", false},
        {"abc \u202Edef\u202C ghi", TextDirection::Auto, U"abc fed ghi", false}, // an explicit override
    };
    for (const auto& c : cases) {
        TextStyle s = Style(32);
        s.direction = c.direction;
        const LaidOutText& out = Lay(c.text, s);
        ASSERT_EQ(out.lines.size(), 1u) << c.text;
        EXPECT_EQ(Visual(0), std::u32string(c.visual)) << c.text;
        EXPECT_EQ(out.lines[0].rtl, c.rtl) << c.text;
        float x = -1;
        for (const TextRun& r : out.runs) {
            EXPECT_GE(r.x, x) << c.text << ": runs go left to right";
            x = r.x + r.width;
        }
        EXPECT_EQ(out.missingGlyphs, 0) << c.text;
    }
}

TEST_F(TextLayoutTest, ParagraphsTakeTheirOwnDirectionAndRightToLeftBracketsAreMirrored) {
    const LaidOutText& out = Lay("Score\nתוצאה\n42", Style(32));
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_FALSE(out.lines[0].rtl);
    EXPECT_TRUE(out.lines[1].rtl);
    EXPECT_TRUE(out.lines[2].rtl) << "digits alone keep the direction of the paragraph before";
    EXPECT_EQ(Visual(1), U"האצות");

    // In a right-to-left run ")" is drawn with the glyph of "(" and the other way round, so
    // the closing bracket, at the left end, still opens towards the word.
    const LaidOutText& rtl = Lay("(שלום)", Style(32));
    const PlacedGlyph& leftmost = rtl.glyphs.front();
    hb_codepoint_t open = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(fonts_->Shaper(leftmost.face), '(', &open));
    EXPECT_EQ(Visual(0), U")םולש(");
    EXPECT_EQ(leftmost.glyph, open);
}

TEST_F(TextLayoutTest, AlignmentByDirectionPutsRightToLeftLinesAtTheRight) {
    TextStyle s = Style(32, 400);
    s.align = TextAlign::Left;
    s.alignByDirection = true;
    const LaidOutText& out = Lay("Play\nשחק", s);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].x, 0);
    EXPECT_NEAR(out.lines[1].x + out.lines[1].width, 400, 0.01f);
    EXPECT_EQ(out.blockAlign, TextAlign::Left);
    s.alignByDirection = false;
    const LaidOutText& fixed = Lay("שחק", s);
    EXPECT_EQ(fixed.lines[0].x, 0) << "without it, left is left";
}

// Thai has no spaces between words: lines must still end only where a word ends.
TEST_F(TextLayoutTest, ThaiBreaksBetweenWords) {
    const char* words[] = {"ภาษา", "ไทย", "ง่าย", "นิด", "เดียว", "แต่", "ต้อง", "ฝึก", "ทุก", "วัน"};
    std::string text;
    std::set<std::size_t> boundaries;
    for (const char* w : words) {
        text += w;
        boundaries.insert(text.size());
    }
    for (float width : {150.0f, 200.0f, 260.0f}) {
        const LaidOutText& out = Lay(text, Style(32, width));
        ASSERT_GE(out.lines.size(), 2u) << width;
        EXPECT_FALSE(out.brokenWords) << width;
        for (std::size_t i = 0; i + 1 < out.lines.size(); ++i) {
            EXPECT_TRUE(boundaries.count(out.lines[i].end))
                << "line " << i << " ends inside a word: " << LineText(static_cast<int>(i));
            EXPECT_EQ(out.lines[i].end, out.lines[i + 1].begin);
        }
        for (const TextLine& l : out.lines) {
            EXPECT_LE(l.width, width + 0.5f);
        }
    }
}

TEST_F(TextLayoutTest, CjkBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
    // Six ideographs with no spaces: a box three characters wide holds three per line.
    const LaidOutText& han = Lay("音乐节拍游戏", Style(40, 3 * 40 + 5));
    ASSERT_EQ(han.lines.size(), 2u);
    EXPECT_EQ(LineText(0), "音乐节");
    EXPECT_EQ(LineText(1), "拍游戏");
    // "。" may not start a line: the character before it comes down with it.
    const LaidOutText& ja = Lay("音楽です。次へ", Style(40, 4 * 40 + 5));
    ASSERT_GE(ja.lines.size(), 2u);
    for (std::size_t i = 1; i < ja.lines.size(); ++i) {
        EXPECT_NE(LineText(static_cast<int>(i)).rfind("。", 0), 0u) << "line " << i << " starts with a full stop";
    }
    EXPECT_EQ(LineText(0), "音楽で");
    // Small kana and the long vowel mark never start a line either.
    Lay("デイリーチャレンジ", Style(40, 3 * 40 + 20));
    ASSERT_GE(out_.lines.size(), 3u);
    for (std::size_t i = 1; i < out_.lines.size(); ++i) {
        const std::u32string line = Decode(LineText(static_cast<int>(i)));
        EXPECT_TRUE(line.front() != U'ー' && line.front() != U'ャ') << "line " << i << " starts with a small kana";
    }
    // Korean breaks at its spaces and keeps its words whole.
    const LaidOutText& ko = Lay("공을 타일 위로", Style(40, 230));
    ASSERT_EQ(ko.lines.size(), 2u);
    EXPECT_EQ(LineText(0), "공을 타일");
    EXPECT_EQ(LineText(1), "위로");
}

// One sentence per interface language: wrapped at several widths, no line is wider than its
// box and every character shows on some line.
TEST_F(TextLayoutTest, EveryLanguageWrapsInsideItsBox) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"en", "Hold and drag to steer the ball onto every tile on the beat."},
        {"es", "Mantén pulsado y arrastra para guiar la bola sobre cada baldosa al ritmo."},
        {"pt", "Toque e arraste para guiar a bola sobre cada bloco no ritmo da música."},
        {"fr", "Maintenez et glissez pour guider la balle sur chaque dalle en rythme."},
        {"de", "Halte gedrückt und ziehe, um den Ball im Takt auf jede Kachel zu lenken."},
        {"it", "Tieni premuto e trascina per guidare la palla su ogni mattonella a tempo."},
        {"ru", "Удерживайте и ведите пальцем, чтобы мяч попадал на каждую плитку в такт."},
        {"tr", "Topu her karoya ritimle yönlendirmek için basılı tutup sürükleyin."},
        {"ar", "اضغط مع الاستمرار واسحب لتوجيه الكرة إلى كل بلاطة مع الإيقاع."},
        {"he", "החזיקו וגררו כדי להוביל את הכדור אל כל אריח בקצב."},
        {"ja", "長押ししてドラッグし、リズムに合わせてボールをタイルに乗せよう。"},
        {"ko", "길게 누른 채 드래그해서 박자에 맞춰 공을 타일 위로 움직이세요."},
        {"zh-Hans", "按住并拖动，让小球踩着节拍落在每一块砖上。"},
        {"zh-Hant", "按住並拖動，讓小球踩著節拍落在每一塊磚上。"},
        {"th", "แตะค้างแล้วลากเพื่อบังคับลูกบอลให้ตกลงบนแผ่นกระเบื้องตามจังหวะ"},
        {"vi", "Nhấn giữ và kéo để dẫn quả bóng lên từng ô theo nhịp nhạc."},
        {"id", "Tekan dan geser untuk mengarahkan bola ke setiap ubin sesuai irama."},
    };
    for (const auto& c : cases) {
        std::size_t previousLines = 0;
        for (float width : {500.0f, 260.0f, 150.0f}) {
            TextStyle s = Style(30, width);
            s.language = c.language;
            const LaidOutText& out = Lay(c.text, s);
            ASSERT_FALSE(out.lines.empty()) << c.language;
            EXPECT_EQ(out.missingGlyphs, 0) << c.language;
            std::u32string shown;
            for (std::size_t i = 0; i < out.lines.size(); ++i) {
                const TextLine& l = out.lines[i];
                EXPECT_LE(l.width, width + 0.5f) << c.language << " at " << width << ": " << LineText(static_cast<int>(i));
                EXPECT_GE(l.x, -0.01f);
                EXPECT_LE(l.x + l.width, out.width + 0.5f);
                shown += Decode(LineText(static_cast<int>(i)));
            }
            std::u32string all = Decode(c.text);
            std::erase(all, U' ');
            std::erase(shown, U' ');
            EXPECT_EQ(shown, all) << c.language << " at " << width << ": characters lost or repeated";
            EXPECT_GE(out.lines.size(), previousLines) << c.language;
            previousLines = out.lines.size();
            EXPECT_NEAR(out.height, out.lineHeight * static_cast<float>(out.lines.size()), 0.5f);
        }
        EXPECT_GE(previousLines, 3u) << c.language << " never wrapped";
    }
}

TEST_F(TextLayoutTest, AWordWiderThanTheBoxBreaksBetweenItsLetters) {
    const LaidOutText& out = Lay("Geschwindigkeitsbegrenzung", Style(32, 120));
    ASSERT_GE(out.lines.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        EXPECT_LE(out.lines[i].width, 120.5f);
        EXPECT_GT(out.lines[i].end, out.lines[i].begin) << "every line holds at least one letter";
        joined += LineText(static_cast<int>(i));
    }
    EXPECT_EQ(joined, "Geschwindigkeitsbegrenzung");
    // A box narrower than one letter still makes progress, one letter a line.
    const LaidOutText& tiny = Lay("abc", Style(32, 2));
    EXPECT_EQ(tiny.lines.size(), 3u);
}

TEST_F(TextLayoutTest, WrapOffKeepsOneLinePerParagraphAndLineSpacingSpreadsLines) {
    TextStyle s = Style(32, 100);
    s.wrap = false;
    const LaidOutText& one = Lay("a long line that does not wrap\nsecond", s);
    ASSERT_EQ(one.lines.size(), 2u);
    EXPECT_GT(one.lines[0].width, 100);
    EXPECT_GT(one.width, 100) << "the block grows past the box";
    s.wrap = true;
    s.lineSpacing = 1.5f;
    const LaidOutText& spaced = Lay("one two three four five six", s);
    ASSERT_GE(spaced.lines.size(), 3u);
    const float gap = spaced.lines[1].baseline - spaced.lines[0].baseline;
    EXPECT_NEAR(gap, spaced.lineHeight * 1.5f, 0.01f);
    EXPECT_NEAR(spaced.height, spaced.lineHeight + gap * static_cast<float>(spaced.lines.size() - 1), 0.01f);
}

// Font look-up and layout decode alike: every malformed form is one U+FFFD, and decoding always
// moves on, so text from files and the network can neither stall nor smuggle a code point.
TEST(Utf8CodePoints, MalformedFormsAreReplacementCharacters) {
    const struct {
        const char* bytes;
        std::u32string points;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", U"a\u00E9\u20AC\U0001F3B5"},
        {"caf\xC3", U"caf\uFFFD"}, // cut short at the end
        {"\xE2\x82", U"\uFFFD\uFFFD"},
        {"\xC3(", U"\uFFFD("}, // a continuation byte missing: the next one is read again
        {"\x80\xBF", U"\uFFFD\uFFFD"}, // stray continuation bytes
        {"\xFF\xFE", U"\uFFFD\uFFFD"},
        {"\xC0\xAF/", U"\uFFFD/"}, // an overlong slash is not a slash
        {"\xE0\x80\xAF", U"\uFFFD"},
        {"\xF0\x80\x80\xAF", U"\uFFFD"},
        {"\xED\xA0\x80x", U"\uFFFDx"}, // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"}, // past U+10FFFF
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        const std::string_view s(c.bytes);
        std::u32string got;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t before = i;
            got += NextCodePoint(s, i);
            ASSERT_GT(i, before) << c.bytes;
            ASSERT_LE(i, s.size()) << c.bytes;
        }
        EXPECT_EQ(got, c.points) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// U+FFFF is a valid code point that the line-break library reads as its end of text: in a
// name it once stopped the game at an assertion. Now it is one more character, and the words
// after it still wrap.
TEST_F(TextLayoutTest, AnUnassignedFfffInANameNeitherStopsNorCutsTheBreaks) {
    const std::string text = "one \xEF\xBF\xBF two three four five six seven";
    TextStyle s = Style(24, 120, 400);
    s.wrap = true;
    const LaidOutText& out = Lay(text, s);
    ASSERT_GE(out.lines.size(), 3u) << "breaks found past the U+FFFF";
    EXPECT_EQ(out.lines.back().end, text.size());
    for (const TextLine& l : out.lines) EXPECT_LE(l.width, 120.5f);
    LineBreaker breaker;
    const std::u32string cps = U"a \uFFFF b c";
    std::vector<std::uint8_t> allow;
    breaker.Find(cps.data(), cps.size(), "en", allow);
    EXPECT_EQ(allow, (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1, 0})) << "after each space, as for any other letter";
}

// Names come from files and the network: broken UTF-8, control and format characters, an
// unfinished tag, stray marks and very long texts lay out without a crash or a missing glyph.
TEST_F(TextLayoutTest, BadInputLaysOutWithoutMissingGlyphs) {
    const std::string cases[] = {
        "caf\xC3",
        "\xFF\xFE\x80 broken \xE2\x82",
        "\xC0\xAF overlong \xED\xA0\x80 surrogate",
        "tab\there\x01\x1B[0m\x7F",
        "\u0301\u0301 marks first",
        "<icon=",
        "<icon=gift",
        "<icon=nope> unknown",
        "\u202E\u2067 bidi controls unclosed",
        "   ",
        "\n\n\n",
        "\r\n\r\n",
        std::string(5000, 'x'),
        std::string(3000, ' ') + "\u05D0",
    };
    for (const std::string& c : cases) {
        const LaidOutText& out = Lay(c, Style(24, 300, 200));
        EXPECT_EQ(out.missingGlyphs, 0) << c.substr(0, 40);
        for (const TextLine& l : out.lines) {
            EXPECT_LE(l.width, 300.5f);
            EXPECT_LE(l.end, c.size());
            EXPECT_LE(l.begin, l.end);
        }
        for (const PlacedGlyph& g : out.glyphs) {
            EXPECT_LE(g.source, c.size());
        }
    }
    const LaidOutText& blank = Lay("", Style(24, 300));
    EXPECT_TRUE(blank.lines.empty());
    EXPECT_EQ(blank.height, 0);
    const LaidOutText& literal = Lay("<icon=nope>", Style(24));
    EXPECT_EQ(Visual(0), U"<icon=nope>") << "an unknown icon name shows as written";
    EXPECT_EQ(literal.lines.size(), 1u);
}

// The revive offer's highlighted number comes in size and colour tags: what is drawn is the
// words around them, and a tag that is not one is drawn as written.
TEST_F(TextLayoutTest, StyleTagsAreNotDrawn) {
    const struct {
        std::string text;
        std::u32string drawn; // the characters glyphs are drawn for, spaces left out
    } cases[] = {
        {"Only <size=42><color='#00E031'> 8 </color></size> more", U"Only8more"},
        {"<color=#FF0000>red</color>", U"red"},
        {"a < b and <size=>c", U"a<bandc"},
        {"<size=4<2>x", U"<size=4<2>x"},
        {"<colour=red>", U"<colour=red>"},
    };
    for (const auto& c : cases) {
        const LaidOutText& out = Lay(c.text, Style(24));
        std::vector<std::uint32_t> sources;
        for (const PlacedGlyph& g : out.glyphs) sources.push_back(g.source);
        std::sort(sources.begin(), sources.end());
        std::u32string drawn;
        for (std::uint32_t at : sources) {
            const std::u32string cp = Decode(std::string_view(c.text).substr(at, 1));
            if (!cp.empty() && cp[0] != U' ') drawn += cp[0];
        }
        EXPECT_EQ(drawn, c.drawn) << c.text;
        EXPECT_EQ(out.missingGlyphs, 0) << c.text;
    }
}

} // namespace
} // namespace pj::desktop::testing
