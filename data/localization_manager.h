// LocalizationManager: the texts the player reads, by key, from one table with a "Key" column
// and one column per language. It loads the column of the chosen, stored or device language
// (English when the table lacks it), answers lookups and raises OnLanguageChange 0.25 s after
// each load. A key without a text reads as itself with "_" shown as spaces.
// Deliberately no screens here: labels (LocalizedText) and dialogs subscribe to the event.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv_reader.h"
#include "engine/component.h"
#include "engine/event.h"

namespace pj {

// One language's texts read from a table grid: the pure part of a load.
struct LocalizationTable {
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string> supportedList; // non-empty header names, in column order
    std::string language; // the column loaded; empty when none was
    int keyColumn = 0;
    int languageColumn = -1;
    int duplicateKeys = 0; // later rows of a key already read (the first row wins)
    int englishFallbacks = 0; // rows whose language cell was missing or empty
    std::vector<std::string> problems; // one log line per problem of the table
};

// Reads the texts of `language` (English when the header lacks it) from a table grid. Keys and
// texts are used untrimmed; a backslash followed by "n" becomes a line break. The header row
// is read like the others, so "Key" maps to the loaded language's name.
LocalizationTable ReadLocalizationTable(const CsvGrid& grid, const std::string& language);

class LocalizationManager : public Component {
public:
    static inline LocalizationManager* instance = nullptr;
    static constexpr const char* defaultLanguage = "English";
    static constexpr const char* defaultKey = "Key";
    // Raised after each load (0.25 s later); starts with one empty handler.
    static Event<>& OnLanguageChange();
    // The device's language, as an engine language name. The desktop reads LC_ALL,
    // LC_MESSAGES or LANG (SystemLanguage, used while this is empty); tests and other
    // platforms set it.
    static inline std::function<std::string()> DeviceLanguage;

    std::map<std::string, std::string, std::less<>> localizedText;
    std::vector<std::string> supportedList;
    std::string currentLanguage; // the column in use; empty when none could be loaded

    void Awake() override;
    void OnDestroy() override;

    std::string GetLocalizedValue(std::string_view key) const;
    // GetLocalizedValue on the live manager; the key itself when there is none.
    static std::string Text(std::string_view key);

    // Loads `csvText` for `langID` (empty = stored language, else the device's). The texts are
    // in place when this returns; OnLanguageChange follows 0.25 s later. True when loading started.
    bool GetDictionary(const std::string& csvText, const std::string& langID = "");
    // A downloaded table: loaded (as GetDictionary with no language) only when it has a "Key"
    // column, an English column and at least one key. The caller saves an accepted text as
    // "localization.csv" and stores its version; a rejected one leaves the current texts.
    bool AcceptDownloadedTable(const std::string& csvText);
    // Why a table would be refused by AcceptDownloadedTable; empty when it is usable.
    static std::string TableProblem(std::string_view csvText);

    // The table shipped in the package ("localization.csv" beside the built-in songs).
    static std::string BuiltInTableText();
    // The table to load at start: the saved "localization.csv" of the data folder when it is
    // usable and the stored language version is newer than the built-in one, else the built-in.
    static std::string StartupTableText();

    // Engine language name of a POSIX locale ("pt_BR.UTF-8" -> "Portuguese", "zh_TW" ->
    // "ChineseTraditional", "zh_CN" -> "ChineseSimplified", "zh" -> "Chinese", "C" -> "Unknown").
    static std::string LanguageFromLocale(std::string_view locale);
    // LanguageFromLocale of the first set of LC_ALL, LC_MESSAGES and LANG.
    static std::string SystemLanguage();

private:
    Routine RaiseLanguageChange();
    bool loaded_ = false;
};

} // namespace pj
