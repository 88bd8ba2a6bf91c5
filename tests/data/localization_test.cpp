// Localisation: device languages, reading one language of a table (fallbacks, repeated keys,
// bad headers), the manager's choice of language and table, its event and the label.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/configuration.h"
#include "data/localization_manager.h"
#include "data/localized_text.h"
#include "data/remote_files_data.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/render/text3d.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"

namespace pj {
namespace {

TEST(DeviceLanguage, LocalesMapToEngineLanguageNames) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The encoding after a dot and the modifier after an @ don't change the result, and the region
    // counts just for Chinese, where CN and SG give the simplified name and TW and HK the
    // traditional one. Two codes can share a language, as he and iw do. A bare "zh" gives
    // "Chinese", which is no column of the table; the manager settles that case when it loads.
    const Case cases[] = {
        {"en_US.UTF-8", "English"},
        {"es_MX", "Spanish"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"fr_CA.ISO-8859-1", "French"},
        {"de_AT@euro", "German"},
        {"ru_RU.KOI8-R", "Russian"},
        {"tr_TR.UTF-8", "Turkish"},
        {"ar_EG", "Arabic"},
        {"he_IL", "Hebrew"},
        {"iw_IL", "Hebrew"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko_KR", "Korean"},
        {"th_TH", "Thai"},
        {"vi_VN", "Vietnamese"},
        {"id_ID", "Indonesian"},
        {"in_ID", "Indonesian"},
        {"it", "Italian"},
        {"nb_NO", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant-TW", "ChineseTraditional"},
        {"zh", "Chinese"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalizationManager::LanguageFromLocale(c.locale), c.language) << c.locale;
}

// The environment belongs to the whole process, so the test notes the three variables first and
// puts them back at the end. The checks in between are EXPECT and not ASSERT, because an early
// return would leave the changed values to later tests.
TEST(DeviceLanguage, LcAllWinsOverLcMessagesOverLang) {
    struct Saved {
        const char* name;
        std::string value;
        // An unset variable and an empty one must be told apart, so that the restore can unset the
        // first and write back the second.
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* cur = std::getenv(v);
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv is called.
        saved.push_back({v, cur ? cur : "", cur != nullptr});
    }
    // Each variable gets a different language, so the answer shows which one was read.
    setenv("LANG", "fr_FR.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(LocalizationManager::SystemLanguage(), "Japanese") << "an empty LC_ALL counts as unset";
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(LocalizationManager::SystemLanguage(), "Korean");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(LocalizationManager::SystemLanguage(), "French");
    for (const auto& s : saved) s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
}

// This runs the same two steps as a real load, splitting and then reading, but without a manager
// or an engine.
LocalizationTable Read(const std::string& csv, const std::string& language) {
    return ReadLocalizationTable(CSVReader::SplitCsvGrid(csv), language);
}

// The marker separates a key that was not stored from one stored with an empty text, and a missing
// key doesn't throw as at() would.
std::string At(const LocalizationTable& t, const std::string& key) {
    auto it = t.texts.find(key);
    return it == t.texts.end() ? "<absent>" : it->second;
}

TEST(LocalizationTableRead, LanguageColumnFallbacksAndRowRules) {
    // In these literals \\n is the two-character pair found inside a text, while \n ends the row.
    // The reader must turn the first into a line break without treating it as the end of a line.
    const std::string csv = "Key,English,Spanish,ChineseSimplified\n"
                            "HELLO,Hello,Hola,你好\n"
                            "LINES,One\\nTwo,Uno\\nDos\\n,一\\n二\n"
                            "QUOTED,\"Hi, \"\"you\"\"\",\"Hola, \"\"tú\"\"\",嗨\n"
                            "ONLY_EN,English only\n" // ragged: no Spanish cell
                            "EMPTY_ES,Fallback,,空\n" // an empty Spanish cell
                            "NONE,,,\n" // nothing anywhere: not stored
                            "HELLO,Again,Otra vez,再\n" // a repeated key: the first row wins
                            " SPACED ,  padded  ,  con espacios  ,x\n"
                            ",no key,sin clave,无\n";
    LocalizationTable es = Read(csv, "Spanish");
    EXPECT_EQ(es.language, "Spanish");
    // The list holds the whole header, the key column included.
    EXPECT_EQ(es.supportedList, (std::vector<std::string>{"Key", "English", "Spanish", "ChineseSimplified"}));
    EXPECT_EQ(At(es, "Key"), "Spanish") << "the header row is read like the others";
    EXPECT_EQ(At(es, "HELLO"), "Hola");
    EXPECT_EQ(At(es, "LINES"), "Uno\nDos\n");
    EXPECT_EQ(At(es, "QUOTED"), "Hola, \"tú\"");
    EXPECT_EQ(At(es, "ONLY_EN"), "English only");
    EXPECT_EQ(At(es, "EMPTY_ES"), "Fallback");
    // The two are ONLY_EN, whose row ends before the Spanish cell, and EMPTY_ES, whose Spanish
    // cell is empty. NONE has no English text to fall back to and is not counted.
    EXPECT_EQ(es.englishFallbacks, 2);
    EXPECT_EQ(At(es, "NONE"), "<absent>");
    EXPECT_EQ(At(es, " SPACED "), "  con espacios  ") << "keys and texts are used untrimmed";
    // HELLO stands in the table twice, which makes one duplicate, and "Hola" above shows that the
    // later row did not replace the first.
    EXPECT_EQ(es.duplicateKeys, 1);
    ASSERT_EQ(es.problems.size(), 1u);
    EXPECT_NE(es.problems[0].find("first row of each key wins"), std::string::npos);
    EXPECT_EQ(es.texts.size(), 7u) << "Key, HELLO, LINES, QUOTED, ONLY_EN, EMPTY_ES, SPACED; no empty key";

    EXPECT_EQ(At(Read(csv, "German"), "HELLO"), "Hello") << "a language the table lacks reads English";
    // The entry for "Key" names the column that was really read, so after a fallback it says
    // English and not the German that was asked for.
    EXPECT_EQ(At(Read(csv, "German"), "Key"), "English");
    EXPECT_EQ(At(Read(csv, "ChineseSimplified"), "LINES"), "一\n二");
    EXPECT_EQ(At(Read(csv, "English"), "LINES"), "One\nTwo") << "backslash-n pairs only; the rest unchanged";
}

TEST(LocalizationTableRead, BadTablesTakeAClearPath) {
    struct Case {
        const char* name;
        std::string csv;
        std::string language;
        // The column loaded can differ from the language asked for, so each case states both.
        std::string loaded; // column loaded ("" = none)
        std::string hello; // text of HELLO
        const char* problem; // part of a logged problem ("" = none)
    };
    // Columns are found by name: with the header English,Key,Spanish the keys come from column 1
    // and the texts from column 2. An empty header cell is reported but keeps its place, so
    // Spanish is still read from column 3 and "stray" is not taken for it. Header names are
    // trimmed, unlike the keys and texts in the rows.
    const Case cases[] = {
        {"neither the language nor English", "Key,French\nHELLO,Salut\n", "German", "", "<absent>", "neither"},
        {"no Key column: column 0 holds the keys", "Id,English\nHELLO,Hi\n", "English", "English", "Hi", "no \"Key\""},
        {"Key not first", "English,Key,Spanish\nHi,HELLO,Hola\n", "Spanish", "Spanish", "Hola", ""},
        {"empty header cell before a name", "Key,English,,Spanish\nHELLO,Hi,stray,Hola\n", "Spanish", "Spanish", "Hola",
         "header cell 2 is empty"},
        {"padded header names", " Key , English \r\nHELLO,Hi\r\n", "English", "English", "Hi", ""},
        {"CRLF table ending with a line break", "Key,English\r\nHELLO,Hi\r\n", "English", "English", "Hi", ""},
        {"byte-order mark", "\xEF\xBB\xBFKey,English\nHELLO,Hi", "English", "English", "Hi", ""},
        {"empty text", "", "English", "", "<absent>", "neither"},
        {"header only", "Key,English", "English", "English", "<absent>", ""},
    };
    for (const auto& c : cases) {
        LocalizationTable t = Read(c.csv, c.language);
        EXPECT_EQ(t.language, c.loaded) << c.name;
        EXPECT_EQ(At(t, "HELLO"), c.hello) << c.name;
        bool found = std::string(c.problem).empty() ? t.problems.empty() : false;
        for (const auto& p : t.problems) found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << (t.problems.empty() ? "no problem logged" : t.problems[0]);
    }
}

// A manager on a headless engine, with the device language chosen by the test.
struct Manager {
    std::unique_ptr<HeadlessBackend> hb;
    // The hook below reads this at each call, so a test can change the device language after the
    // manager exists.
    std::string device = "English";
    Manager() {
        // These stores are static and outlive a test, so what an earlier test left in them is
        // cleared before the new engine starts.
        RemoteVariables::ResetForTests();
        Prefs::Close();
        RemoteFilesData::packageFolder.clear();
        hb = std::make_unique<HeadlessBackend>();
        // The hook captures this object's address. It holds for as long as the Manager lives,
        // which is why the destructor has to clear it.
        LocalizationManager::DeviceLanguage = [this] { return device; };
    }
    ~Manager() {
        // The engine goes first, while the hook still points at a live object. Clearing the hook
        // last leaves nothing static that refers to this Manager.
        hb.reset();
        Prefs::Close();
        LocalizationManager::DeviceLanguage = nullptr;
    }
    // The start-up load runs within this call: tests look at the log and the texts right after it
    // without stepping the engine. Stored settings, files and the package folder must therefore be
    // in place before Create.
    LocalizationManager* Create() { return GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>(); }
};

// The table ends with a line break and has no Thai column; the tests below make use of both.
const char* kTable = "Key,English,Spanish,ChineseSimplified,Arabic\n"
                     "HELLO,Hello,Hola,你好,مرحبا\n"
                     "BYE,Bye,Adiós,再见,وداعا\n";

// The order is the language passed in, then the stored choice, then the device. An empty string at
// one level passes the decision to the next.
TEST(LocalizationManagerLoad, LanguageIsGivenElseStoredElseTheDevicesOwn) {
    Manager m;
    LocalizationManager* lm = m.Create();
    struct Case {
        const char* device;
        const char* stored;
        const char* given;
        const char* hello;
    };
    const Case cases[] = {
        {"Spanish", "", "", "Hola"},
        {"Chinese", "", "", "你好"}, // the device's Chinese is the simplified column
        {"Thai", "", "", "Hello"}, // a device language the table lacks: English
        {"Unknown", "", "", "Hello"},
        {"Spanish", "Arabic", "", "مرحبا"}, // a stored choice overrides the device
        {"Spanish", "Arabic", "ChineseSimplified", "你好"},
    };
    // One manager serves all the cases, so each round sets the device and the stored language anew
    // and nothing carries over from the round before.
    for (const auto& c : cases) {
        m.device = c.device;
        Configuration::SetLanguageID(c.stored);
        ASSERT_TRUE(lm->GetDictionary(kTable, c.given));
        EXPECT_EQ(lm->GetLocalizedValue("HELLO"), c.hello) << c.device << "/" << c.stored << "/" << c.given;
    }
    // The last case is still loaded here, so these values belong to the language passed in and not
    // to the stored Arabic.
    EXPECT_EQ(lm->GetLocalizedValue("Key"), "ChineseSimplified");
    EXPECT_EQ(lm->currentLanguage, "ChineseSimplified");
    // Five is the key column plus four languages.
    EXPECT_EQ(lm->supportedList.size(), 5u);
}

TEST(LocalizationManagerLoad, LookupsBeforeAndAfterALoad) {
    Manager m;
    // This has to come before Create, because the start-up load looks for the package at that
    // point. The next Manager clears the folder again.
    RemoteFilesData::packageFolder = "/nonexistent-package";
    LogCapture log;
    LocalizationManager* lm = m.Create(); // no built-in table: the load finds no column
    EXPECT_TRUE(log.Contains("Pondjump LocalizationManager.BuiltInTableText ex:"));
    EXPECT_EQ(lm->GetLocalizedValue("NEW_CHALLENGE"), "NEW CHALLENGE") << "loaded, nothing found: spaces";
    lm->GetDictionary("Key,English\nNEW_CHALLENGE,New challenge!\n");
    EXPECT_EQ(lm->GetLocalizedValue("NEW_CHALLENGE"), "New challenge!");
    // After a load, a key without a row is shown with its underscores turned into spaces, which
    // gives a player something readable.
    EXPECT_EQ(lm->GetLocalizedValue("NO_SUCH_KEY_HERE"), "NO SUCH KEY HERE");
    EXPECT_EQ(LocalizationManager::Text("NEW_CHALLENGE"), "New challenge!");
    Destroy(lm->gameObject());
    // Destroy takes effect as the engine steps, so instance is checked after this.
    m.hb->Step();
    EXPECT_EQ(LocalizationManager::instance, nullptr);
    EXPECT_EQ(LocalizationManager::Text("NEW_CHALLENGE"), "NEW_CHALLENGE") << "no manager: the key itself";
    // This manager is a plain local object, not a component added to a GameObject, so no start-up
    // load has run for it.
    LocalizationManager fresh;
    EXPECT_EQ(fresh.GetLocalizedValue("A_B"), "A_B") << "before any load: the key itself";
}

TEST(LocalizationManagerLoad, LanguageChangeIsRaisedAQuarterSecondAfterEachLoad) {
    Manager m;
    LocalizationManager* lm = m.Create();
    int raised = 0;
    // The listener is added after the start-up load and still hears of it, because the event
    // follows a quarter of a second later.
    uint32_t id = LocalizationManager::OnLanguageChange().AddListener([&] { ++raised; });
    m.hb->StepFor(0.5);
    EXPECT_EQ(raised, 1) << "the start-up load";
    // A table ending with a line break loads all its rows and still raises the event.
    ASSERT_TRUE(lm->GetDictionary(std::string(kTable), "Spanish"));
    EXPECT_EQ(lm->GetLocalizedValue("BYE"), "Adiós") << "texts are in place before the event";
    // The first step ends 0.2 seconds after the load, short of the 0.25 delay, and the second ends
    // at 0.3, past it. Together they pin the delay between those two times.
    m.hb->StepFor(0.2);
    EXPECT_EQ(raised, 1);
    m.hb->StepFor(0.1);
    EXPECT_EQ(raised, 2);
    // The event is static and the listener refers to the local variable raised. Left in place, it
    // would write to a dead variable when a later test loads a table.
    LocalizationManager::OnLanguageChange().RemoveListener(id);
}

TEST(LocalizationManagerLoad, SecondManagerDestroysItself) {
    Manager m;
    LocalizationManager* first = m.Create();
    m.Create();
    // The surplus manager needs engine frames to disappear, so both checks wait for them.
    m.hb->StepFrames(2);
    EXPECT_EQ(LocalizationManager::instance, first);
    EXPECT_EQ(m.hb->engine().ComponentsOfType<LocalizationManager>().size(), 1u);
}

TEST(LocalizedLabel, ShowsItsKeyAndFollowsLanguageChangesWhileEnabled) {
    Manager m;
    LocalizationManager* lm = m.Create();
    lm->GetDictionary(kTable, "English");
    GameObject* o = GameObject::Create("Label");
    Text* text = o->AddComponent<Text>();
    text->text = "scene text";
    LocalizedText* label = o->AddComponent<LocalizedText>();
    EXPECT_EQ(text->text, "scene text") << "no key yet: the label keeps its text";
    label->SetKey("HELLO");
    EXPECT_EQ(text->text, "Hello");
    lm->GetDictionary(kTable, "Spanish");
    // A label changes its text on the event and not on the load, so the quarter second has to pass
    // first.
    m.hb->StepFor(0.3);
    EXPECT_EQ(text->text, "Hola");
    o->SetActive(false);
    lm->GetDictionary(kTable, "Arabic");
    m.hb->StepFor(0.3);
    EXPECT_EQ(text->text, "Hola") << "a disabled label does not listen";
    // The event of the Arabic load is long gone by now, so the label has to look its key up again
    // when it is enabled.
    o->SetActive(true);
    EXPECT_EQ(text->text, "مرحبا") << "enabling shows the current text";
    Destroy(o);
    m.hb->Step();
    lm->GetDictionary(kTable, "Spanish");
    m.hb->StepFor(0.3); // a destroyed label must have left the event
    // A tile caption is a 3D text: the label fills it the same way.
    GameObject* caption = GameObject::Create("Caption");
    Text3D* t3 = caption->AddComponent<Text3D>();
    // SetKey fills the text at once, with no step in between. Spanish is the language loaded last.
    caption->AddComponent<LocalizedText>()->SetKey("BYE");
    EXPECT_EQ(t3->text, "Adiós");
}

TEST(LocalizationManagerTables, DownloadedTableIsAcceptedOnlyWhenUsable) {
    Manager m;
    LocalizationManager* lm = m.Create();
    lm->GetDictionary(kTable, "Spanish");
    LogCapture log;
    // Reading is more lenient than accepting a download. "Id,English" is readable, with column 0
    // taken as the keys, as shown further up, yet it is refused here. A table with a header and no
    // rows is refused as well, since it would replace each text with its key.
    const char* refused[] = {"", "<html>502 Bad Gateway</html>", "Key,Spanish\nHELLO,Hola\n", "Id,English\nHELLO,Hi\n",
                             "Key,English\n"};
    for (const char* text : refused) {
        EXPECT_FALSE(lm->AcceptDownloadedTable(text)) << text;
        EXPECT_EQ(lm->GetLocalizedValue("HELLO"), "Hola") << "the current texts stay: " << text;
    }
    EXPECT_TRUE(log.Contains("AcceptDownloadedTable: refused (no English column)"));
    // AcceptDownloadedTable takes no language, so the choice has to come from the stored setting.
    // The device is English here and would otherwise give "Hi".
    Configuration::SetLanguageID("Spanish");
    EXPECT_TRUE(lm->AcceptDownloadedTable("Key,English,Spanish\nHELLO,Hi,¡Hola!\n"));
    EXPECT_EQ(lm->GetLocalizedValue("HELLO"), "¡Hola!");
}

TEST(LocalizationManagerTables, SavedDownloadWinsAtStartOnlyWhenNewerAndUsable) {
    Manager m;
    const std::string saved = "Key,English\nHELLO,Downloaded hello\n";
    struct Case {
        const char* name;
        std::string file; // saved "localization.csv" ("" = none)
        std::string version; // stored language version ("" = never stored)
        bool downloaded;
    };
    // Version 2.0 is refused and 2.1 is accepted, so the limit lies between them. A version that
    // is missing or not a number counts as not newer, and a newer version does not rescue a file
    // that can't be used.
    const Case cases[] = {
        {"no saved table", "", "2.1", false},
        {"saved and newer", saved, "2.1", true},
        {"saved and newer by the tenth part", saved, "2.10", true},
        {"saved but not newer", saved, "2.0", false},
        {"saved, version never stored", saved, "", false},
        {"saved but unreadable version", saved, "two", false},
        {"saved but broken", "<html>oops</html>", "2.1", false},
    };
    const std::string path = FileSystem::DataFile(RemoteFilesData::languageFileName);
    const std::string builtIn = LocalizationManager::BuiltInTableText();
    // This also supports the first case below, where file is empty: the comparison with the
    // start-up text can be false there just because the built-in text is not empty.
    ASSERT_FALSE(builtIn.empty()) << "the package table is found through the platform";
    for (const auto& c : cases) {
        // File and version stay behind from one case to the next, so each case sets or removes
        // both.
        if (c.file.empty()) FileSystem::Delete(path);
        else ASSERT_TRUE(FileSystem::WriteAllText(path, c.file));
        // Removing the key gives the state of a player who has not stored a version, which is
        // different from storing an empty one.
        if (c.version.empty()) Prefs::Current().DeleteKey("language_version");
        else Configuration::SetLanguageVersion(c.version);
        EXPECT_EQ(LocalizationManager::StartupTableText() == c.file, c.downloaded) << c.name;
        if (!c.downloaded) {
            EXPECT_EQ(LocalizationManager::StartupTableText(), builtIn) << c.name;
        }
    }
    // The last case left a broken file and version 2.1 behind, so both are written again before
    // the manager is created.
    Configuration::SetLanguageVersion("3.0");
    ASSERT_TRUE(FileSystem::WriteAllText(path, saved));
    LocalizationManager* lm = m.Create();
    EXPECT_EQ(lm->GetLocalizedValue("HELLO"), "Downloaded hello") << "the manager starts with the saved table";
}

} // namespace
} // namespace pj
