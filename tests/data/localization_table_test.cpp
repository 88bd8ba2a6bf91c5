// The built-in localisation table: its columns, a text for every key in every language, the
// placeholders the screens fill, and a row for every key the code and the screens look up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "data/csv_reader.h"
#include "data/localization_manager.h"

namespace pj {
namespace {

// The position of a name here is also its column number in the grid: 0 is the key, 1 is English,
// and the tests below walk x from 1 or 2 up to the size. A new language must go in at the same
// place here and in the CSV, or each text after it is reported under the wrong name.
const std::vector<std::string> kColumns = {"Key",    "English",    "Spanish",   "Portuguese",        "French",
                                           "German", "Italian",    "Russian",   "Turkish",           "Arabic",
                                           "Hebrew", "Japanese",   "Korean",    "ChineseSimplified", "ChineseTraditional",
                                           "Thai",   "Vietnamese", "Indonesian"};

// Binary mode keeps any '\r' and byte-order mark as they are in the file, which the header test
// depends on. A file that can't be opened gives an empty string and no error, so callers have to
// check for that themselves.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The order of the members matters: grid is built from text, and the constructor body then fills
// rows from grid. Moving text below grid would split a string that is not constructed yet.
struct BuiltIn {
    std::string text = ReadFile(std::string(PONDJUMP_SOURCE_DIR) + "/assets/package/localization.csv");
    CsvGrid grid = CSVReader::SplitCsvGrid(text);
    std::map<std::string, size_t> rows; // key -> line
    BuiltIn() {
        for (size_t y = 1; y + 1 < grid.Height(); ++y)
            if (!grid.Cell(0, y).empty()) rows.emplace(grid.Cell(0, y), y);
    }
};

// The file is read and split on the first call, then shared by each test that asks for it. It is
// const, so one test can't change what the next one sees.
const BuiltIn& Table() {
    static const BuiltIn t;
    return t;
}

TEST(BuiltInTable, HeaderIsKeyThenTheSeventeenLanguages) {
    const BuiltIn& t = Table();
    // The test stops here if the file could not be read, because the checks after it would then
    // complain about the wrong thing.
    ASSERT_FALSE(t.text.empty());
    EXPECT_EQ(t.grid.Fields(0), kColumns);
    EXPECT_TRUE(LocalizationManager::TableProblem(t.text).empty());
    EXPECT_EQ(t.text.find('\r'), std::string::npos) << "plain \\n line ends";
    EXPECT_FALSE(t.text.starts_with("\xEF\xBB\xBF"));
}

// This walks the grid itself and not rows, since rows has already dropped repeated keys and lines
// without a key, and those are faults this test must see.
TEST(BuiltInTable, EveryKeyOnceWithATextInEveryLanguage) {
    const BuiltIn& t = Table();
    std::set<std::string> seen;
    for (size_t y = 1; y + 1 < t.grid.Height(); ++y) {
        const std::string& key = t.grid.Cell(0, y);
        if (t.grid.Fields(y).empty()) continue; // the empty line after the final line break
        // regex_match needs the whole key to fit, so a stray space, a lower-case letter or an
        // empty key fails here.
        EXPECT_TRUE(std::regex_match(key, std::regex("[A-Z][A-Z0-9_]*"))) << "line " << y << ": " << key;
        EXPECT_TRUE(seen.insert(key).second) << "repeated key " << key;
        // A comma left unquoted inside a text splits it in two: the row then has 19 fields where
        // 18 are expected, and the later texts slide under the wrong language.
        EXPECT_EQ(t.grid.Fields(y).size(), kColumns.size()) << key;
        for (size_t x = 1; x < kColumns.size(); ++x) {
            const std::string& cell = t.grid.Cell(x, y);
            EXPECT_FALSE(cell.empty()) << key << " has no " << kColumns[x];
            EXPECT_EQ(cell.find('\n'), std::string::npos) << key << "/" << kColumns[x] << ": line breaks are \\n pairs";
        }
    }
    // With an empty grid the loop above would run zero times and the test would pass, so this
    // lower bound proves that rows were really visited.
    EXPECT_GT(seen.size(), 100u) << "the table was not read";
}

// {0}, {1}, ... in the order they appear, and the digits the screens replace as text.
std::multiset<std::string> Placeholders(const std::string& s) {
    // A multiset ignores order but keeps counts. A translation may therefore put {1} before {0},
    // while using {0} once where English uses it twice is a mismatch.
    std::multiset<std::string> out;
    // The optional part after the colon belongs to the match, so {0} and {0:00} count as different
    // placeholders.
    static const std::regex re(R"(\{\d+(:[^}]*)?\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) out.insert(it->str());
    return out;
}

TEST(BuiltInTable, PlaceholdersMatchEnglishInEveryLanguage) {
    const BuiltIn& t = Table();
    // Screens replace the literal "10" of these texts with the current amount.
    const std::set<std::string> tenReplaced = {"X_DIAMONDS", "GET_FREE_X_DIAMONDS"};
    for (const auto& [key, y] : t.rows) {
        // Column 1 is the reference, which is why the loop below starts at 2.
        const std::string& english = t.grid.Cell(1, y);
        for (size_t x = 2; x < kColumns.size(); ++x) {
            const std::string& cell = t.grid.Cell(x, y);
            EXPECT_EQ(Placeholders(cell), Placeholders(english)) << key << " in " << kColumns[x] << ": " << cell;
            // These texts carry a plain number and no braces, so the placeholder comparison can't
            // notice when a translation loses it.
            if (tenReplaced.contains(key)) {
                EXPECT_NE(cell.find("10"), std::string::npos) << key << " in " << kColumns[x];
            }
            // The code appends the rest of these messages; a line break pair stays a pair.
            EXPECT_EQ(cell.ends_with("\\n"), english.ends_with("\\n")) << key << " in " << kColumns[x];
        }
    }
}

// Keys the screens look up by name (their own labels come on top, set in the scenes).
const std::vector<std::string>& ScreenKeys() {
    static const std::vector<std::string> keys = {
        // text lookups named by the screens' rules
        "ASK_IMPORT",
        "IMPORTING",
        "SUCCESSFULLY",
        "FAILED_LOAD_FOLDER",
        "BEST_X",
        "MISSING_SONG_FILE",
        "PUSH_5",
        "CANT_LOAD_SONG",
        "DOWNLOAD_FAILED",
        "CONTINUE_TEXT",
        "NEED_MORE_SCORE",
        "NEW_SONG_CAN_UNLOCK",
        "SONG_NEED_IMPROVE",
        "SONG_UNLOCKED",
        "NEED_MORE_DIAMONDS",
        "X_DIAMONDS",
        "FREE",
        "THEME",
        "THEME2_NAME",
        "NEW_CHALLENGE",
        "NEW_CHALLENGE_DESC",
        "DAILY_QUEST",
        "LEADERBOARD",
        "SCORE_X",
        "LOGIN_DESC",
        "SHARE_YOUR_FRIENDS",
        "GET_FREE_X_DIAMONDS",
        "ON",
        "OFF",
        "REWARD_VIDEO_UNAVAILABLE",
        "PUSH_1",
        "PUSH_2",
        "PUSH_3",
        // messages the rules give as literal English
        "CANT_LOAD_USER",
        "REWARD_VIDEO_SKIPPED",
        "VIDEO_ERROR",
        "CANT_FILL",
        "STORAGE_X",
        "BALL_X",
        // the play scene's captions and buttons
        "TAP_TO_START",
        "RUN_OVER",
        "CONTINUE",
        "NO_THANKS",
        "PAUSED",
        "RESUME",
        "ENDLESS_MODE",
        "NEW_HIGHSCORE",
    };
    return keys;
}

// Each name stands for two rows, a title and a description: SCORE_100 needs both SCORE_100 and
// SCORE_100_DESC.
const char* const kAchievements[] = {"LOGIN_1ST",       "SCORE_100",        "SCORE_250",     "SCORE_500",      "SCORE_1000",
                                     "STARS_1",         "STARS_10",         "STARS_ALL",     "UNLOCK_SONG_5",  "UNLOCK_SONG_10",
                                     "UNLOCK_SONG_ALL", "PERFECT_10",       "UNLOCK_BALL_5", "UNLOCK_BALL_10", "UNLOCK_BALL_ALL",
                                     "UNLOCK_THEME_2",  "UNLOCK_THEME_ALL", "RETRY_50",      "RETRY_100",      "REVIVE_20",
                                     "REVIVE_50",       "HIGHEST_SCORE",    "FB_SHARE",      "TWITTER_SHARE"};

// The keys come from three places: the lists kept by hand above, names built from a pattern, and a
// text search through the sources for literal keys. A key that the code puts together at run time
// escapes the search and has to be covered by the first two.
TEST(BuiltInTable, HoldsEveryKeyTheScreensAndTheCodeLookUp) {
    const BuiltIn& t = Table();
    for (const auto& k : ScreenKeys()) EXPECT_TRUE(t.rows.contains(k)) << "missing " << k;
    for (const char* a : kAchievements) {
        EXPECT_TRUE(t.rows.contains(a)) << "missing challenge title " << a;
        EXPECT_TRUE(t.rows.contains(std::string(a) + "_DESC")) << "missing challenge description " << a;
    }
    // The theme names are numbered from zero, so this asks for THEME0_NAME up to THEME7_NAME.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(t.rows.contains("THEME" + std::to_string(i) + "_NAME")) << i;
    // Every literal key passed to a lookup anywhere in the game's sources.
    static const std::regex call(R"re((?:GetLocalizedValue|LocalizationManager::Text|SetKey)\(\s*"([^"]+)"\s*\))re");
    // This finds assignments through a pointer, such as label->key = "PAUSED". The key is the
    // first capture group, as in the call pattern, so one loop can serve both.
    static const std::regex field(R"re(->key\s*=\s*"([^"]+)")re");
    int found = 0;
    // The tests folder is not listed, so keys that tests look up on purpose without a row are not
    // demanded of the table. A new source folder has to be added here before its lookups are
    // checked.
    for (const char* dir : {"app", "audio", "data", "economy", "gameplay", "scenes", "services", "shell", "social"}) {
        const std::filesystem::path root = std::filesystem::path(PONDJUMP_SOURCE_DIR) / dir;
        // The directory iterator throws on a missing folder, which would end the test early.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            // The text needs a named variable that outlives the loops below, because the regex
            // iterators point into it.
            const std::string src = ReadFile(e.path());
            for (const std::regex* re : {&call, &field})
                for (auto it = std::sregex_iterator(src.begin(), src.end(), *re); it != std::sregex_iterator(); ++it) {
                    ++found;
                    EXPECT_TRUE(t.rows.contains((*it)[1].str())) << e.path() << " looks up " << (*it)[1].str();
                }
        }
    }
    // If the lookup functions were renamed, the patterns would match nothing and the scan would
    // pass without checking a key.
    EXPECT_GT(found, 0) << "the source scan found no lookup at all";
}

TEST(BuiltInTable, LoadsInEveryLanguageWithoutProblems) {
    const BuiltIn& t = Table();
    for (size_t x = 1; x < kColumns.size(); ++x) {
        LocalizationTable lt = ReadLocalizationTable(t.grid, kColumns[x]);
        EXPECT_EQ(lt.language, kColumns[x]);
        // The message after << is evaluated when the check fails, so problems[0] is not read from
        // an empty list.
        EXPECT_TRUE(lt.problems.empty()) << kColumns[x] << ": " << lt.problems[0];
        EXPECT_EQ(lt.englishFallbacks, 0) << kColumns[x];
        // The header line is stored like a text, with "Key" leading to the column's name, hence
        // one entry more than there are keys.
        EXPECT_EQ(lt.texts.size(), t.rows.size() + 1) << "every key and the header row";
        EXPECT_EQ(lt.texts.at("Key"), kColumns[x]);
    }
    EXPECT_EQ(ReadLocalizationTable(t.grid, "English").texts.at("REWARD_VIDEO_SKIPPED"), "Rewared video was skipped!");
    // The comparison is exact, so the space at the end is part of the text.
    EXPECT_EQ(ReadLocalizationTable(t.grid, "English").texts.at("VIDEO_ERROR"), "VideoError: ");
    EXPECT_EQ(ReadLocalizationTable(t.grid, "English").texts.at("CANT_LOAD_USER"),
              "Can't load the user. Please restart the game!");
}

} // namespace
} // namespace pj
