// The results screen's labels in every language of the built-in table, laid out as the desktop
// draws them (each label's own size, box, wrapping and fit): nothing is cut short with an
// ellipsis and nothing leaves its box. The panel is built by its real builder, headless.
#include "text_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "data/csv_reader.h"
#include "data/localization_manager.h"
#include "data/localized_text.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_language.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_completed_ui.h"
#include "gameplay/ui_controller.h"
#include "platform/desktop/text_textures.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "scenes/results_panel.h"
#include "scenes/ui_kit.h"

namespace pj::desktop::testing {
namespace {

class ResultsFit : public TextFixture {
protected:
    static CsvGrid Table() {
        std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/assets/package/localization.csv", std::ios::binary);
        const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return CSVReader::SplitCsvGrid(csv);
    }
    // Lays `s` out in `t`'s box as the desktop draws `t`; returns false (with a failure) when
    // it is cut short, leaves the box or misses a glyph.
    void ExpectFits(Text* t, const std::string& s, const std::string& language, const std::string& what) {
        const Vector2 size = t->gameObject()->GetComponent<RectTransform>()->RectSize();
        TextStyle st = TextTextures::LabelStyle(*t, size.x, size.y, 1.0f);
        st.language = LanguageTag(language); // a view of the tag table
        const LaidOutText& out = Lay(s, st);
        EXPECT_FALSE(out.truncated) << language << " " << what << ": \"" << s << "\" is cut short";
        EXPECT_TRUE(out.fits) << language << " " << what << ": \"" << s << "\" leaves its box";
        EXPECT_EQ(out.missingGlyphs, 0) << language << " " << what;
    }
};

TEST_F(ResultsFit, EveryLabelFitsInEveryLanguage) {
    const CsvGrid grid = Table();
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
        auto lay = [&](Text* t, const std::string& text, const std::string& what) {
            ExpectFits(t, text, header[col], what);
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

// The play scene's own labels (start panel, touch tip, revive offer, pause) in every language.
TEST_F(ResultsFit, ThePlaySceneLabelsFitInEveryLanguage) {
    const CsvGrid grid = Table();
    const std::string data = (std::filesystem::temp_directory_path() / ("pj-fit-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(data);
    {
        HeadlessOptions ho;
        ho.dataPath = data;
        HeadlessBackend hb(ho);
        GameOptions go;
        go.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
        go.dataFolder = data;
        go.songId = "minuet_in_g.mp3";
        go.skipTutorial = true;
        BootGame(hb.engine(), go);
        ASSERT_TRUE(hb.StepUntil([] { return UIController::ui != nullptr; }, 20));
        std::vector<Text*> texts;
        UIController::ui->gameObject()->GetComponentsInChildren<Text>(texts, true);
        const std::vector<std::string>& header = grid.Fields(0);
        std::set<std::string> seen;
        for (size_t col = 1; col < header.size(); ++col) {
            const LocalizationTable table = ReadLocalizationTable(grid, header[col]);
            for (Text* t : texts) {
                auto* lt = t->gameObject()->GetComponent<LocalizedText>();
                if (!lt) continue;
                auto it = table.texts.find(lt->key);
                ASSERT_NE(it, table.texts.end()) << lt->key;
                ExpectFits(t, it->second, header[col], lt->key);
                seen.insert(lt->key);
            }
            // The revive offer's message, filled by the offer itself.
            for (const char* key : {"CONTINUE_TEXT", "NEED_MORE_SCORE"})
                ExpectFits(UIController::ui->continueui->continueText, table.texts.at(key), header[col], key);
        }
        for (const char* key :
             {"TAP_TO_START", "HOLD_AND_DRAG", "STEER_EVERY_TILE", "CONTINUE", "NO_THANKS", "PAUSED", "RESUME", "REPLAY"})
            EXPECT_TRUE(seen.contains(key)) << key << " is on the play scene";
    }
    std::filesystem::remove_all(data);
}

} // namespace
} // namespace pj::desktop::testing
