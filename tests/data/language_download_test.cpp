// The localisation table fetched at the start-up check: asked for only when the remote
// version is newer (dotted versions), accepted only when usable, then saved whole and its
// version stored; a failed, refused or unsaved download changes nothing that the next start
// relies on. The table is served over loopback HTTP next to the catalogue.
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "data/localization_manager.h"
#include "engine/web_request.h"
#include "tuning/remote_config.h"
#include "shell/util.h"
#include "tests/data/catalogue_sandbox.h"
#include "tests/support/fault_server.h"

namespace pj {
namespace {

using test::FaultServer;
using test::ReadText;
using test::SongStore;
using test::WriteText;
using Route = FaultServer::Route;
namespace fs = std::filesystem;

const std::string kBuiltIn = "Key,English\nHELLO,Built-in hello\n";
const std::string kNewer = "Key,English,Spanish\nHELLO,Downloaded hello,Hola descargado\n";

struct LanguageStart {
    FaultServer server;
    std::unique_ptr<SongStore> s;
    LocalizationManager* texts = nullptr;

    LanguageStart(const std::string& stored, const std::string& remote, Route table) {
        EXPECT_TRUE(server.Start());
        server.Serve("/v4/data/localization.csv", std::move(table));
        s = std::make_unique<SongStore>(server.Url("/songs"), server.Url("/v4/data/songconfig.json"));
        WriteText(fs::path(RemoteFilesData::packageFolder) / "localization.csv", kBuiltIn);
        if (!stored.empty()) Configuration::SetLanguageVersion(stored);
        RemoteConfig::instance().SetValues({{"LanguageVersion", remote}});
        LocalizationManager::DeviceLanguage = [] { return "English"; };
        texts = GameObject::Create("Texts")->AddComponent<LocalizationManager>();
    }
    ~LanguageStart() { LocalizationManager::DeviceLanguage = nullptr; }

    // The start-up check, stepped until no request is left in flight.
    void Check() {
        s->files->CheckVersions();
        s->StepUntil([] { return WebRequest::ActiveCount() == 0; });
        s->hb->StepFrames(2);
    }
    bool Saved() const { return fs::exists(s->box.data / "localization.csv"); }
};

TEST(LanguageDownload, ANewerRemoteVersionFetchesAndKeepsAUsableTable) {
    const struct {
        const char* what;
        const char* stored;
        const char* remote;
        Route table;
        bool asked;
        bool kept; // current, saved and its version stored
    } cases[] = {
        {"2.0 -> 2.1", "2.0", "2.1", Route::File(kNewer), true, true},
        {"2.9 -> 2.10 (by number, not text)", "2.9", "2.10", Route::File(kNewer), true, true},
        {"2.10 -> 2.9", "2.10", "2.9", Route::File(kNewer), false, false},
        {"same version", "2.1", "2.1", Route::File(kNewer), false, false},
        {"never stored: the built-in 2.0", "", "2.0.1", Route::File(kNewer), true, true},
        {"stored text is no version", "two", "2.1", Route::File(kNewer), true, true},
        {"remote text is no version", "2.0", "2.1-beta", Route::File(kNewer), false, false},
        {"404", "2.0", "2.1", Route::Status(404, "gone"), true, false},
        {"reset mid-body", "2.0", "2.1", Route::ResetAfter(kNewer + std::string(200000, '#'), 20), true, false},
        {"an error page with 200", "2.0", "2.1", Route::File("<html>Sign in to the Wi-Fi</html>"), true, false},
        {"no English column", "2.0", "2.1", Route::File("Key,Spanish\nHELLO,Hola\n"), true, false},
        {"no keys", "2.0", "2.1", Route::File("Key,English\n"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageStart start(c.stored, c.remote, c.table);
        const std::string before = Configuration::GetLanguageVersion();
        start.Check();
        EXPECT_EQ(start.server.Hits("/v4/data/localization.csv"), c.asked ? 1 : 0);
        EXPECT_EQ(start.texts->GetLocalizedValue("HELLO"), c.kept ? "Downloaded hello" : "Built-in hello");
        EXPECT_EQ(start.Saved(), c.kept);
        if (c.kept) {
            EXPECT_TRUE(ReadText(start.s->box.data / "localization.csv") == kNewer) << "saved whole";
        }
        EXPECT_EQ(Configuration::GetLanguageVersion(), c.kept ? c.remote : before);
        for (const auto& e : fs::directory_iterator(start.s->box.data))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

// The next start reads the saved table because its version was stored; a table that could not
// be saved must not leave a stored version that claims it was.
TEST(LanguageDownload, ATableThatCannotBeSavedKeepsTheOldVersionAndSaysSo) {
    LanguageStart start("2.0", "2.1", Route::File(kNewer));
    fs::create_directories(start.s->box.data / "localization.csv"); // in the way of the file
    const int shown = Util::messagesShown;
    start.Check();
    EXPECT_EQ(start.texts->GetLocalizedValue("HELLO"), "Downloaded hello") << "in use for this session";
    EXPECT_EQ(Configuration::GetLanguageVersion(), "2.0") << "fetched again at the next start";
    EXPECT_EQ(Util::messagesShown, shown + 1);
    EXPECT_NE(Util::lastMessage.find("localization.csv"), std::string::npos) << Util::lastMessage;
}

} // namespace
} // namespace pj
