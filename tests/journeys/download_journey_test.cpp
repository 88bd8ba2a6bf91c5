// A player opens a song that is not on the device, headless, against real servers: from nginx
// (throttled) the bar moves 0 -> 100 % and the song plays; every way a download breaks (an error
// status, a reset, a stall, a body longer or shorter than it should be, no MP3 at all) ends in
// the localised DOWNLOAD_FAILED on the screen the player was on, with nothing left in the data
// folder; a song with an older copy opens that copy instead; a disk that fills up during the
// save ends in the message, then home, where the disk's own message follows, the old copy intact.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "data/configuration.h"
#include "data/localization_manager.h"
#include "data/song_file_names.h"
#include "engine/web_request.h"
#include "shell/util.h"
#include "tests/data/catalogue_sandbox.h"
#include "tests/support/fault_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/small_disk.h"

namespace pj {
namespace {

using namespace std::chrono_literals;
using test::FaultServer;
using test::ReadText;
using test::SongStore;
using test::WriteText;
using Route = FaultServer::Route;
namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    return ReadText(std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name);
}

// Real songs: the short one is the older copy on the device, the long one (300 KB) the download.
const std::string kOld = Fixture("short.mp3");
const std::string kNew = Fixture("long.mp3");
const std::string kNotes = Fixture("long.bin");

// The game as far as a song's way into its play scene needs it, in German (so a message shown
// is the table's text, not its key), on the home screen, with a 0.3 s stall limit.
struct Journey {
    std::unique_ptr<SongStore> s;
    LocalizationManager* texts = nullptr;
    int shown = Util::messagesShown;
    std::vector<float> fills; // the bar's fill at each frame it was shown
    std::set<std::string> locations; // analytics locations seen while the bar was shown

    explicit Journey(const std::string& dataAddress, const std::string& dataFolder = "", const char* startScene = "Home") {
        s = std::make_unique<SongStore>(dataAddress, "", dataFolder);
        fs::create_directories(RemoteFilesData::packageFolder);
        fs::copy_file(fs::path(PONDJUMP_SOURCE_DIR) / "assets/package/localization.csv",
                      fs::path(RemoteFilesData::packageFolder) / "localization.csv", fs::copy_options::overwrite_existing);
        LocalizationManager::DeviceLanguage = [] { return "German"; };
        texts = GameObject::Create("Texts")->AddComponent<LocalizationManager>();
        s->files->songStallSeconds = 0.3;
        s->files->alreadySongs = {"minuet.mp3"}; // the package ships another song
        if (!SceneManager::IsRegistered(startScene)) SceneManager::Register(startScene, [] { GameObject::Create("Stage"); });
        SceneManager::LoadScene(startScene);
        s->hb->StepFrames(2);
        shown = Util::messagesShown;
    }
    ~Journey() { LocalizationManager::DeviceLanguage = nullptr; }

    // Taps a song open and steps until its play scene is up or a message shows.
    bool Open(const std::string& song) {
        s->fader->FadeTo("Theme0", song);
        s->StepUntil([&] {
            if (s->fader->loadingBarShown) {
                fills.push_back(s->fader->loadingFill);
                if (Configuration::instance) locations.insert(Configuration::instance->GetCurrentLocation());
            }
            return s->Opened() || Util::messagesShown > shown;
        });
        return s->Opened();
    }
    bool ShowedDownloadFailed() const {
        return Util::messagesShown == shown + 1 && Util::lastMessage == texts->GetLocalizedValue("DOWNLOAD_FAILED") &&
               Util::lastMessageFunc == 1;
    }
    // Files in the data folder other than the settings.
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FileSystem::PersistentDataPath()))
            if (!e.path().filename().string().starts_with("prefs.sqlite")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A folder nginx may serve (its worker runs as nobody when started by root).
struct ServedFolder {
    fs::path path = fs::temp_directory_path() / ("pj_journey_store_" + std::to_string(::getpid()));
    ServedFolder() {
        fs::remove_all(path);
        fs::create_directories(path / "songs");
        WriteText(path / "songs/journey.mp3", kNew);
        WriteText(path / "songs/journey.bin", kNotes);
        for (const auto& p : {path, path / "songs"}) ::chmod(p.c_str(), 0755);
    }
    ~ServedFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(DownloadJourney, ASongNotOnTheDeviceDownloadsWithAMovingBarAndPlays) {
    PJ_SKIP_WITHOUT_NGINX();
    ServedFolder store;
    test::NginxServer nginx({.root = store.path.string(), .limitRate = "600k"});
    ASSERT_TRUE(nginx.Start()) << nginx.error();
    Journey j(nginx.Url("/songs"));
    j.s->Catalogue(R"({"path":"journey.mp3","type":"OPEN","version":3})");

    ASSERT_TRUE(j.Open("journey.mp3")) << Util::lastMessage;
    ASSERT_FALSE(j.fills.empty()) << "the bar was shown";
    EXPECT_EQ(j.fills.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(j.fills.begin(), j.fills.end())) << "the bar never moves back";
    std::set<float> partWay;
    for (float f : j.fills)
        if (f > 0 && f < 1) partWay.insert(f);
    EXPECT_GE(partWay.size(), 5u) << "seen moving, not jumping to the end";
    EXPECT_EQ(j.s->fader->loadingFill, 1.0f);
    EXPECT_EQ(j.s->fader->percentText, "100%");
    EXPECT_EQ(j.locations, std::set<std::string>{"DOWNLOAD_SONG"});
    EXPECT_FALSE(j.s->fader->isAnimated);

    EXPECT_TRUE(ReadText(j.s->box.data / "journey.mp3") == kNew);
    EXPECT_TRUE(ReadText(j.s->box.data / "journey.bin") == kNotes);
    EXPECT_EQ(CoreData::GetSongVersion("journey.mp3"), 3);
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->_path, (j.s->box.data / "journey.mp3").string());
    music->PlayMusic();
    j.s->hb->StepFor(0.5);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GT(music->GetPosition(), 0.3f);
    EXPECT_EQ(Util::messagesShown, j.shown) << Util::lastMessage;
}

// Every way the audio request breaks, as the fault server plays it.
struct Break {
    const char* what;
    Route route;
};

std::vector<Break> Breaks() {
    return {
        {"404", Route::Status(404, "no such song")},
        {"reset mid-body", Route::ResetAfter(kNew, 64 * 1024)},
        {"closed mid-body", Route::CloseAfter(kNew, 64 * 1024)},
        {"stalled", Route::StallAfter(kNew, 64 * 1024, 60s)},
        {"longer than its Content-Length", Route::ShortLength(kNew, kNew.size() / 2)},
        {"half a file with an honest length", Route::File(kNew.substr(0, kNew.size() / 2))},
        {"an error page with 200", Route::File("<html><body>Sign in to the Wi-Fi</body></html>", "text/html")},
    };
}

TEST(DownloadJourney, ABrokenDownloadEndsInTheMessageAndLeavesNothing) {
    FaultServer server;
    ASSERT_TRUE(server.Start());
    server.Serve("/songs/journey.bin", Route::File(kNotes));
    for (const Break& b : Breaks()) {
        SCOPED_TRACE(b.what);
        server.Serve("/songs/journey.mp3", b.route);
        Journey j(server.Url("/songs"));
        j.s->Catalogue(R"({"path":"journey.mp3","type":"OPEN","version":3})");
        EXPECT_FALSE(j.Open("journey.mp3"));
        EXPECT_TRUE(j.ShowedDownloadFailed()) << Util::lastMessage;
        EXPECT_NE(Util::lastMessage, "DOWNLOAD_FAILED") << "the German text, not the key";
        EXPECT_EQ(SceneManager::GetActiveSceneName(), "Home") << "the player stays home";
        EXPECT_FALSE(j.s->fader->isAnimated) << "the next song can be opened";
        EXPECT_FALSE(j.s->fader->canvasShown);
        EXPECT_FALSE(j.s->fader->loadingBarShown);
        EXPECT_EQ(j.DataFiles(), std::vector<std::string>{}) << "nothing saved, nothing half-written";
        EXPECT_EQ(CoreData::GetSongVersion("journey.mp3"), 0);
        EXPECT_EQ(server.Hits("/songs/journey.mp3"), 1);
        EXPECT_EQ(WebRequest::ActiveCount(), 0u) << "the stalled request was ended, not left running";
    }
}

TEST(DownloadJourney, ANeedUpdateSongWhoseDownloadFailsOpensItsCachedCopy) {
    FaultServer server;
    ASSERT_TRUE(server.Start());
    server.Serve("/songs/journey.bin", Route::File(kNotes));
    for (const Break& b : Breaks()) {
        SCOPED_TRACE(b.what);
        server.Serve("/songs/journey.mp3", b.route);
        Journey j(server.Url("/songs"));
        WriteText(j.s->box.data / "journey.mp3", kOld);
        CoreData::SetSongVersion("journey.mp3", 1);
        j.s->Catalogue(R"({"path":"journey.mp3","type":"OPEN","version":2})");
        EXPECT_TRUE(j.Open("journey.mp3")) << Util::lastMessage;
        EXPECT_EQ(SuperpoweredSDK::instance->_path, (j.s->box.data / "journey.mp3").string());
        EXPECT_TRUE(ReadText(j.s->box.data / "journey.mp3") == kOld) << "the older copy is kept as it was";
        EXPECT_EQ(j.DataFiles(), std::vector<std::string>{"journey.mp3"});
        EXPECT_EQ(CoreData::GetSongVersion("journey.mp3"), 1);
        EXPECT_TRUE(j.s->files->IsNewData("journey.mp3")) << "still to be fetched next time";
    }
}

// Runs the full-disk journey with the data folder on `dataFolder`; "" when all went as it
// should, else what did not (it may run in a child process, where gtest cannot report).
std::string FullDiskJourney(const std::string& address, const std::string& dataFolder) {
    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    // Opened from a play scene (the results screen's next song), so going home is a fade.
    Journey j(address, dataFolder, "Theme5");
    const fs::path data(dataFolder);
    WriteText(data / "journey.mp3", kOld);
    CoreData::SetSongVersion("journey.mp3", 1);
    j.s->Catalogue(R"({"path":"journey.mp3","type":"OPEN","version":2})");

    check(!j.Open("journey.mp3"), "the song did not open");
    check(j.s->files->currentFileStatus == FILE_DATA_STATUS::ERROR, "status ERROR");
    check(j.ShowedDownloadFailed(), "DOWNLOAD_FAILED shown at once, not a wait: " + Util::lastMessage);
    const std::string pending = j.s->fader->messageError;
    check(pending.find("journey") != std::string::npos, "the save's own message is pending: " + pending);
    check(!j.s->fader->isAnimated, "the fader is free again");

    // What the message's button does away from the home screen (func 1): go home.
    j.s->fader->FadeTo("Home", "");
    j.s->hb->StepUntil([&] { return !j.s->fader->canvasShown; }, 2); // the fade-in runs its curve
    check(SceneManager::GetActiveSceneName() == "Home", "home");
    check(Util::lastMessage == pending && Util::lastMessageFunc == 1,
          "the pending message after the fade-in: " + Util::lastMessage);
    check(j.s->fader->messageError.empty(), "shown once");

    check(ReadText(data / "journey.mp3") == kOld, "the old copy is intact");
    std::string names;
    for (const auto& n : j.DataFiles()) names += n + " ";
    check(names == "journey.mp3 ", "no temporary file is left: " + names);
    check(CoreData::GetSongVersion("journey.mp3") == 1, "the stored version stays");
    return failures;
}

TEST(DownloadJourney, AFullDiskEndsInAMessageAndHomeWithTheOldCopyIntact) {
    FaultServer server;
    ASSERT_TRUE(server.Start());
    // A song of the store (1.7 MB): the file-size limit must leave room for the settings'
    // write-ahead log, which lives in the same process.
    server.Serve("/songs/journey.bin", Route::File(ReadText(fs::path(PONDJUMP_SOURCE_DIR) / "assets/remote/fur_elise.bin")));
    server.Serve("/songs/journey.mp3", Route::File(ReadText(fs::path(PONDJUMP_SOURCE_DIR) / "assets/remote/fur_elise.mp3")));
    test::SmallDisk disk(1024 * 1024); // the old copy fits, the new one does not
    SCOPED_TRACE(disk.Describe());
    if (disk.mounted()) {
        EXPECT_EQ(FullDiskJourney(server.Url("/songs"), disk.path()), "");
    } else {
        const auto child = disk.RunLimited([&](std::string& report) {
            report = FullDiskJourney(server.Url("/songs"), disk.path());
            return report.empty() ? 0 : 1;
        });
        EXPECT_EQ(child.exitCode, 0) << child.report;
    }
    EXPECT_EQ(server.Hits("/songs/journey.mp3"), 1);
}

} // namespace
} // namespace pj
