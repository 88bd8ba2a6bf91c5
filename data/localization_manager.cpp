// LocalizationManager: the table read for one language, lookups with their fallbacks, the
// start-up choice between the built-in and a saved downloaded table, and device languages.
#include "data/localization_manager.h"

#include <cctype>
#include <cstdlib>

#include "data/configuration.h"
#include "data/dotted_version.h"
#include "data/remote_files_data.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/platform/platform_services.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {

// Chooses a table text, reads one language of it into a key-to-text map and answers lookups from
// that map. At start-up Awake takes a saved download or the built-in text and hands it to
// GetDictionary; a later download first has to pass TableProblem. GetDictionary settles the
// language, lets ReadLocalizationTable build the result, replaces the current texts and then
// raises OnLanguageChange. Lookups work at any time, falling back to the key itself.
std::string WithLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int PositionOf(const std::vector<std::string>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

} // namespace

// Works on the grid alone and leaves the manager untouched. What it finds wrong goes into problems
// as sentence endings, which GetDictionary logs after "the table".
LocalizationTable ReadLocalizationTable(const CsvGrid& grid, const std::string& language) {
    LocalizationTable t;
    std::vector<int> columnOf; // column of each supportedList entry
    int lastEmpty = -1;
    bool keyFound = false;
    for (size_t x = 0; x < grid.Width(); ++x) {
        std::string_view h = TrimAscii(grid.Cell(x, 0));
        // The grid's extra last column is empty too, so a gap is reported only once a name follows
        // it. With "Key,,English", English is entry 1 of supportedList but columnOf gives column
        // 2.
        if (h.empty()) {
            lastEmpty = static_cast<int>(x);
            continue;
        }
        // An empty header cell before a name would shift every later language by one column
        // if languages were found by position; each name reads its own column instead.
        if (lastEmpty >= 0) {
            t.problems.push_back("header cell " + std::to_string(lastEmpty) + " is empty; each language reads its own column");
            lastEmpty = -1;
        }
        t.supportedList.emplace_back(h);
        columnOf.push_back(static_cast<int>(x));
        if (!keyFound && h == LocalizationManager::defaultKey) {
            t.keyColumn = static_cast<int>(x);
            keyFound = true;
        }
    }
    if (!keyFound) t.problems.push_back("has no \"Key\" column; column 0 holds the keys");
    int pos = PositionOf(t.supportedList, language);
    // A language without a column falls back to English as a whole; the loop below does the same
    // for single empty cells.
    if (pos < 0) pos = PositionOf(t.supportedList, LocalizationManager::defaultLanguage);
    if (pos < 0) {
        t.problems.push_back("has neither \"" + language + "\" nor English; every text shows its key");
        return t;
    }
    t.language = t.supportedList[pos];
    t.languageColumn = columnOf[pos];
    const int english = PositionOf(t.supportedList, LocalizationManager::defaultLanguage);
    const int englishColumn = english < 0 ? -1 : columnOf[english];
    std::string firstDuplicate;
    // Every line of the text, the header included; the grid's extra last row has no key.
    for (size_t y = 0; y + 1 < grid.Height(); ++y) {
        // Keys are taken untrimmed, unlike header names, so a blank beside a key is part of it.
        const std::string& key = grid.Cell(t.keyColumn, y);
        if (key.empty()) continue;
        // Only stored keys count as seen. If a key's first row had no text in either column, a
        // later row can still supply it.
        if (t.texts.contains(key)) {
            if (t.duplicateKeys++ == 0) firstDuplicate = key;
            continue;
        }
        const std::string* text = &grid.Cell(t.languageColumn, y);
        if (text->empty() && englishColumn >= 0 && englishColumn != t.languageColumn && !grid.Cell(englishColumn, y).empty()) {
            text = &grid.Cell(englishColumn, y);
            ++t.englishFallbacks;
        }
        // Nothing in either column: not stored, so the lookup shows the key.
        if (text->empty()) continue;
        // The text is split at line feeds before its fields are read, so a cell cannot hold a real
        // line break; the table writes it as a backslash and an n.
        t.texts.emplace(key, WithLineBreaks(*text));
    }
    if (t.duplicateKeys > 0)
        t.problems.push_back("has " + std::to_string(t.duplicateKeys) + " repeated keys (first \"" + firstDuplicate +
                             "\"); the first row of each key wins");
    return t;
}

// Created at the first call and shared by the class, so listeners can be added before a manager
// exists.
Event<>& LocalizationManager::OnLanguageChange() {
    static Event<> e = [] {
        Event<> ev;
        ev.AddListener([] {});
        return ev;
    }();
    return e;
}

// A second manager destroys its own object and returns before loading, so the first one's texts
// stand. The instance is set before GetDictionary because that may call listeners at once, and
// they may look texts up through it.
void LocalizationManager::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    GetDictionary(StartupTableText());
}

// A duplicate destroyed by Awake must not clear the pointer to the manager still in use.
void LocalizationManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Before a table is loaded the key comes back unchanged; afterwards a missing key is shown with
// blanks for underscores, so "NEW_SONG" reads "NEW SONG".
std::string LocalizationManager::GetLocalizedValue(std::string_view key) const {
    if (!loaded_) return std::string(key);
    if (auto it = localizedText.find(key); it != localizedText.end()) return it->second;
    std::string shown(key);
    for (char& c : shown)
        if (c == '_') c = ' ';
    return shown;
}

std::string LocalizationManager::Text(std::string_view key) {
    return instance ? instance->GetLocalizedValue(key) : std::string(key);
}

// The language is langID, else the configured one, else the device's. The new table replaces the
// old one even when problems were logged, so text from outside should be checked with TableProblem
// first.
bool LocalizationManager::GetDictionary(const std::string& csvText, const std::string& langID) {
    const CsvGrid grid = CSVReader::SplitCsvGrid(csvText, true);
    if (grid.Width() == 0 || grid.Height() == 0) return false;
    std::string lang = langID;
    if (lang.empty()) lang = Configuration::GetLanguageID();
    if (lang.empty()) {
        lang = DeviceLanguage ? DeviceLanguage() : SystemLanguage();
        // LanguageFromLocale gives plain "Chinese" when the locale names no script or known
        // region; this picks a specific column name for it.
        if (lang == "Chinese") lang = "ChineseSimplified";
    }
    LocalizationTable t = ReadLocalizationTable(grid, lang);
    for (const auto& p : t.problems) Log::Warn("Pondjump LocalizationManager.GetDictionary: the table " + p);
    if (!t.language.empty() && t.language != lang)
        Log::Info("LocalizationManager.GetDictionary: no \"" + lang + "\" column, showing " + t.language);
    if (t.englishFallbacks > 0)
        Log::Info("LocalizationManager.GetDictionary: " + std::to_string(t.englishFallbacks) + " texts missing in " + t.language +
                  " show the English text");
    localizedText = std::move(t.texts);
    supportedList = std::move(t.supportedList);
    currentLanguage = std::move(t.language);
    loaded_ = true;
    RoutineHandle h;
    if (gameObject() && gameObject()->IsActiveInHierarchy()) h = StartRoutine(RaiseLanguageChange());
    // Without an active object, or when no routine starts, listeners are told at once instead of
    // after the wait.
    if (!h) OnLanguageChange().Invoke();
    return true;
}

Routine LocalizationManager::RaiseLanguageChange() {
    co_await Wait::Seconds(0.25f);
    OnLanguageChange().Invoke();
}

// Returns empty text for a usable table. It is stricter than ReadLocalizationTable, which makes do
// with column 0 when "Key" is missing.
std::string LocalizationManager::TableProblem(std::string_view csvText) {
    const CsvGrid grid = CSVReader::SplitCsvGrid(csvText, true);
    int keyColumn = -1;
    bool english = false;
    for (size_t x = 0; x < grid.Width(); ++x) {
        std::string_view h = TrimAscii(grid.Cell(x, 0));
        if (h == defaultKey && keyColumn < 0) keyColumn = static_cast<int>(x);
        english = english || h == defaultLanguage;
    }
    if (keyColumn < 0) return "no \"Key\" column";
    if (!english) return "no English column";
    // Starts below the header, whose own "Key" cell would otherwise count as a key.
    for (size_t y = 1; y + 1 < grid.Height(); ++y)
        if (!grid.Cell(keyColumn, y).empty()) return {};
    return "no keys";
}

bool LocalizationManager::AcceptDownloadedTable(const std::string& csvText) {
    if (std::string why = TableProblem(csvText); !why.empty()) {
        Log::Warn("Pondjump LocalizationManager.AcceptDownloadedTable: refused (" + why + "); the current texts stay");
        return false;
    }
    // The empty language lets GetDictionary choose again from the configuration or device.
    return GetDictionary(csvText, "");
}

// A failed read gives empty text; GetDictionary then stores no texts and lookups show their keys.
std::string LocalizationManager::BuiltInTableText() {
    // The boot names the package folder; before it, the platform's package assets.
    std::string folder = RemoteFilesData::packageFolder;
    if (folder.empty()) folder = Application::streamingAssetsPath();
    const std::string path = folder + "/" + RemoteFilesData::languageFileName;
    std::string error;
    auto text = FileSystem::ReadAllText(path, &error);
    if (!text) {
        Log::Error("Pondjump LocalizationManager.BuiltInTableText ex:" + error);
        return {};
    }
    return *text;
}

std::string LocalizationManager::StartupTableText() {
    const std::string saved = RemoteFilesData::LoadFile(RemoteFilesData::languageFileName);
    if (!saved.empty()) {
        auto newer = CompareDottedVersions(Configuration::GetLanguageVersion(), RemoteVariables::DefaultLanguageVersion);
        // The saved table must be strictly newer: 2.10 beats a built-in 2.9, while an equal or
        // unreadable version leads to the built-in one.
        if (newer && *newer > 0) {
            std::string why = TableProblem(saved);
            if (why.empty()) return saved;
            Log::Warn("Pondjump LocalizationManager.StartupTableText: the saved table is not usable (" + why +
                      "); the built-in one is read");
        }
    }
    return BuiltInTableText();
}

// "pt_BR.UTF-8" is cut to "pt_BR", split into "pt" and "br", and gives "Portuguese".
std::string LocalizationManager::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag such as zh-Hant-TW.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts;
    size_t i = 0;
    // The "<=" lets an empty locale still add one empty part, so parts[0] below exists.
    while (i <= locale.size()) {
        size_t j = locale.find_first_of("_-", i);
        std::string p(locale.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        parts.push_back(p);
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    const std::string& lang = parts[0];
    if (lang == "zh") {
        // The first telling part decides, so "zh-Hans-HK" is Simplified despite its region.
        for (size_t k = 1; k < parts.size(); ++k) {
            const std::string& p = parts[k];
            if (p == "tw" || p == "hk" || p == "mo" || p == "hant") return "ChineseTraditional";
            if (p == "cn" || p == "sg" || p == "hans") return "ChineseSimplified";
        }
        return "Chinese";
    }
    // Each name has to equal a header cell of the table exactly, or the reader falls back to
    // English.
    static const std::pair<const char*, const char*> names[] = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},        {"nl", "Dutch"},      {"en", "English"},
        {"et", "Estonian"},      {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},     {"de", "German"},
        {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},  {"is", "Icelandic"},
        {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},   {"ko", "Korean"},
        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},  {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},    {"sh", "SerboCroatian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},    {"uk", "Ukrainian"},
        {"vi", "Vietnamese"},
    };
    for (const auto& [code, name] : names)
        if (lang == code) return name;
    return "Unknown";
}

// The first variable that is set and not empty decides, even if its locale is unknown: with LC_ALL
// "C" and LANG "fr_FR" the result is "Unknown".
std::string LocalizationManager::SystemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return LanguageFromLocale(v);
    return "Unknown";
}

} // namespace pj
