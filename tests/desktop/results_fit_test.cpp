// The results screen's labels in every language of the built-in table, laid out as the desktop
// draws them (each label's own size, box, wrapping and fit): nothing is cut short with an
// ellipsis and nothing leaves its box. The panel is built by its real builder, headless.
#include "text_fixture.h"

#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "data/csv_reader.h"
#include "data/localization_manager.h"
#include "data/localized_text.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_language.h"
#include "gameplay/game_completed_ui.h"
#include "gameplay/ui_controller.h"
#include "platform/desktop/text_textures.h"
#include "platform/headless/headless_backend.h"
#include "scenes/results_panel.h"
#include "scenes/ui_kit.h"

namespace pj::desktop::testing {
namespace {

class ResultsFit : public TextFixture {};

TEST_F(ResultsFit, EveryLabelFitsInEveryLanguage) {
    std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/assets/package/localization.csv", std::ios::binary);
    const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const CsvGrid grid = CSVReader::SplitCsvGrid(csv);
    HeadlessBackend hb{HeadlessOptions{}};
    GameObject* canvas = ui::CanvasRoot("Canvas", 10);
    auto* controller = canvas->AddComponent<UIController>();
    BuildResultsPanel(canvas, *controller);
    hb.Step();
    GameCompletedUI* r = controller->gameover->GetComponent<GameCompletedUI>();
    ASSERT_TRUE(r);
    // What the screen fills in itself, at its longest.
    const std::map<Text*, std::vector<std::string>> filled = {
        {r->unlockSongDesc, {"NEW_SONG_CAN_UNLOCK", "SONG_NEED_IMPROVE", "SONG_UNLOCKED"}},
    };
    const std::map<Text*, std::string> numbers = {
        {r->scoreText, "12345"},
        {r->bestScoreText, "12345"},
        {r->rankText, "9999"},
        {r->diamondText, "\u200E+9999"},
        {r->unlockSongPrice, "99999"},
        {r->songName, "Twinkle Variations"},
        {r->unlockSongName, "Twinkle Variations"},
    };
    std::vector<Text*> texts;
    controller->gameover->GetComponentsInChildren<Text>(texts, true);
    const std::vector<std::string>& header = grid.Fields(0);
    int checked = 0;
    for (size_t col = 1; col < header.size(); ++col) {
        const LocalizationTable table = ReadLocalizationTable(grid, header[col]);
        const std::string tag(LanguageTag(header[col]));
        auto lay = [&](Text* t, const std::string& s, const std::string& what) {
            const Vector2 size = t->gameObject()->GetComponent<RectTransform>()->RectSize();
            TextStyle st = TextTextures::LabelStyle(*t, size.x, size.y, 1.0f);
            st.language = tag;
            const LaidOutText& out = Lay(s, st);
            EXPECT_FALSE(out.truncated) << header[col] << " " << what << ": \"" << s << "\" is cut short";
            EXPECT_TRUE(out.fits) << header[col] << " " << what << ": \"" << s << "\" leaves its box";
            EXPECT_EQ(out.missingGlyphs, 0) << header[col] << " " << what;
            ++checked;
        };
        for (Text* t : texts) {
            if (auto* lt = t->gameObject()->GetComponent<LocalizedText>()) {
                auto it = table.texts.find(lt->key);
                ASSERT_NE(it, table.texts.end()) << lt->key;
                lay(t, it->second, lt->key);
            } else if (auto f = filled.find(t); f != filled.end()) {
                for (const std::string& key : f->second) lay(t, table.texts.at(key), key);
            } else if (auto n = numbers.find(t); n != numbers.end()) {
                lay(t, n->second, t->gameObject()->name);
            }
        }
    }
    EXPECT_GT(checked, 17 * 15);
}

} // namespace
} // namespace pj::desktop::testing
