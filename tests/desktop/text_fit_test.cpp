// Fitting long translations into a label: shrink to the largest size that fits (down to the
// label's minimum, then an ellipsis), or cut the last line that fits with an ellipsis at the
// end of the reading direction.
#include "text_fixture.h"

namespace pj::desktop::testing {
namespace {

class TextFitTest : public TextFixture {
protected:
    static TextStyle Fit(TextOverflow mode, int px, float w, float h, int minPx = 8) {
        TextStyle s = Style(px, w, h);
        s.overflow = mode;
        s.minPixelSize = minPx;
        return s;
    }
    // Every line inside the box and the lines inside its height.
    static void ExpectInside(const LaidOutText& out, float w, float h, const std::string& what) {
        for (const TextLine& l : out.lines) {
            EXPECT_LE(l.width, w + 0.5f) << what;
        }
        EXPECT_LE(out.height, h + 0.5f) << what;
        EXPECT_TRUE(out.fits) << what;
    }
};

TEST_F(TextFitTest, ShrinkTakesTheLargestSizeThatFits) {
    const struct {
        const char* text;
        const char* language;
        float w, h;
    } cases[] = {
        {"Einstellungen zurücksetzen", "de", 220, 60}, {"Настройки уведомлений", "ru", 200, 50},
        {"إعادة ضبط الإعدادات", "ar", 180, 50},        {"การตั้งค่าการแจ้งเตือน", "th", 160, 50},
        {"通知の設定をリセット", "ja", 150, 50},
    };
    for (const auto& c : cases) {
        TextStyle s = Fit(TextOverflow::ShrinkToFit, 48, c.w, c.h, 10);
        s.language = c.language;
        const LaidOutText& out = Lay(c.text, s);
        EXPECT_LT(out.pixelSize, 48) << c.text;
        EXPECT_GE(out.pixelSize, 10) << c.text;
        EXPECT_FALSE(out.truncated) << c.text;
        ExpectInside(out, c.w, c.h, c.text);
        EXPECT_FALSE(out.brokenWords) << c.text;
        // One pixel larger no longer fits: the search did not stop early.
        TextStyle bigger = Fit(TextOverflow::Overflow, out.pixelSize + 1, c.w, c.h);
        bigger.language = c.language;
        const LaidOutText& big = Lay(c.text, bigger);
        EXPECT_TRUE(!big.fits || big.brokenWords) << c.text << " would fit at " << out.pixelSize + 1;
    }
    // A text that already fits keeps its size.
    EXPECT_EQ(Lay("OK", Fit(TextOverflow::ShrinkToFit, 48, 300, 80)).pixelSize, 48);
}

TEST_F(TextFitTest, ShrinkRatherThanBreakAWord) {
    // Wrapping could squeeze the word in by breaking it; shrinking keeps it whole.
    const LaidOutText& out = Lay("Herausforderungen", Fit(TextOverflow::ShrinkToFit, 48, 200, 150, 10));
    EXPECT_EQ(out.lines.size(), 1u);
    EXPECT_FALSE(out.brokenWords);
    EXPECT_LE(out.lines[0].width, 200.5f);
}

TEST_F(TextFitTest, ShrinkEndsInAnEllipsisBelowTheMinimum) {
    const std::string text = "A very long description that cannot fit in a small box even at the smallest size";
    const LaidOutText& out = Lay(text, Fit(TextOverflow::ShrinkToFit, 40, 160, 50, 20));
    EXPECT_EQ(out.pixelSize, 20);
    EXPECT_TRUE(out.truncated);
    ExpectInside(out, 160, 50, "shrink floor");
    EXPECT_TRUE(out.runs.back().ellipsis);
}

TEST_F(TextFitTest, EllipsisCutsTheLastLineThatFits) {
    // One line, no wrapping: the name is cut and ends in an ellipsis inside the box.
    TextStyle one = Fit(TextOverflow::Ellipsis, 32, 200, 0);
    one.wrap = false;
    const std::string name = "Twinkle Variations (Extended Night Mix)";
    const LaidOutText& cut = Lay(name, one);
    ASSERT_EQ(cut.lines.size(), 1u);
    EXPECT_TRUE(cut.truncated);
    EXPECT_LE(cut.lines[0].width, 200.5f);
    const std::u32string shown = Visual(0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), U'\u2026');
    EXPECT_EQ(Decode(name).rfind(shown.substr(0, shown.size() - 1), 0), 0u) << "what shows is the start of the name";

    // Wrapped into a box two lines high: two lines, the second ends in the ellipsis.
    const LaidOutText& two = Lay(name + " " + name, Fit(TextOverflow::Ellipsis, 32, 200, 90));
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_TRUE(two.truncated);
    ExpectInside(two, 200, 90, "two lines");
    EXPECT_TRUE(two.runs.back().ellipsis);

    // Text that fits is left alone.
    const LaidOutText& fits = Lay("Play", Fit(TextOverflow::Ellipsis, 32, 200, 90));
    EXPECT_FALSE(fits.truncated);
    EXPECT_FALSE(fits.runs.back().ellipsis);
}

TEST_F(TextFitTest, RightToLeftEllipsisStandsAtTheLeft) {
    TextStyle s = Fit(TextOverflow::Ellipsis, 32, 180, 0);
    s.wrap = false;
    const LaidOutText& out = Lay("שיר ערש ישן מאוד מאוד ארוך", s);
    ASSERT_EQ(out.lines.size(), 1u);
    ASSERT_TRUE(out.truncated);
    const TextLine& l = out.lines[0];
    EXPECT_TRUE(out.runs[static_cast<std::size_t>(l.firstRun)].ellipsis) << "the end of a right-to-left line is its left";
    EXPECT_EQ(Visual(0).front(), U'\u2026');
    EXPECT_EQ(Visual(0).back(), U'ש') << "the name starts at the right";
    EXPECT_LE(l.width, 180.5f);
}

// Cutting a joined Arabic word changes the letters' forms and widths at the cut: the cut line
// must fit as drawn, not as measured inside the whole word.
TEST_F(TextFitTest, CutArabicWordsFitAsDrawn) {
    const std::string words = "بالاستمرارية والمستشفيات";
    for (float w = 70; w <= 260; w += 7) { // from where the widest letter fits
        TextStyle cut = Fit(TextOverflow::Ellipsis, 44, w, 60);
        cut.wrap = false;
        const LaidOutText& one = Lay(words, cut);
        ASSERT_EQ(one.lines.size(), 1u);
        EXPECT_LE(one.lines[0].width, w + 0.5f) << "ellipsis at " << w;
        const LaidOutText& broken = Lay(words, Fit(TextOverflow::Overflow, 44, w, 0));
        for (const TextLine& l : broken.lines) {
            EXPECT_LE(l.width, w + 0.5f) << "broken word at " << w;
        }
    }
}

TEST_F(TextFitTest, OverflowDrawsEverythingAndTinyBoxesDoNotBreak) {
    const LaidOutText& over = Lay("one two three four five six seven", Fit(TextOverflow::Overflow, 32, 120, 40));
    EXPECT_GT(over.height, 40);
    EXPECT_FALSE(over.truncated);
    // A box narrower than the ellipsis itself: the line is the ellipsis, never a crash.
    TextStyle tiny = Fit(TextOverflow::Ellipsis, 32, 3, 3);
    tiny.wrap = false;
    const LaidOutText& t = Lay("truncate me", tiny);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(Visual(0), U"\u2026");
    const LaidOutText& s = Lay("truncate me", Fit(TextOverflow::ShrinkToFit, 32, 3, 3, 1));
    EXPECT_GE(s.pixelSize, 1);
}

} // namespace
} // namespace pj::desktop::testing
