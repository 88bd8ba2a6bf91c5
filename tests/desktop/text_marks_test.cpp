// Colour, size and bold marks in a rich label take no room and draw nothing (the label keeps its
// own colour and size), while a plain label, such as a song's name, shows them as typed.
#include "text_fixture.h"

namespace pj::desktop::testing {
namespace {

class TextMarks : public TextFixture {};

TEST_F(TextMarks, MarksOfARichLabelTakeNoRoomAndPlainLabelsShowThem) {
    const float word = Lay("Yes song", Style(32)).lines[0].width;
    const struct {
        const char* text;
        bool rich;
        bool sameAsWord;
    } cases[] = {{"Yes <color='#00E031'>song</color>", true, true},
                 {"<size=42><color='#00E031'>Yes</color></size> <b>song</b>", true, true},
                 {"Yes <color='#00E031'>song</color>", false, false},
                 {"Yes <unknown>song", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle s = Style(32);
        s.richText = c.rich;
        const LaidOutText& out = Lay(c.text, s);
        ASSERT_EQ(out.lines.size(), 1u);
        if (c.sameAsWord) EXPECT_FLOAT_EQ(out.lines[0].width, word);
        else EXPECT_GT(out.lines[0].width, word + 20);
    }
}

} // namespace
} // namespace pj::desktop::testing
