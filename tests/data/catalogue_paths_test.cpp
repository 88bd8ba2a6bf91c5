// Names from a catalogue never reach a file outside the data folder or an address outside the
// data address: the name rules on their own, the one data-folder resolver (links included),
// the store's calls on hostile names, and whole boots with a hostile catalogue in front.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ui/rect_transform.h"
#include "shell/home_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "data/song_file_names.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "gameplay/spawner.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "shell/util.h"
#include "tests/data/catalogue_sandbox.h"

namespace pj {
namespace {

using test::Sandbox;
namespace fs = std::filesystem;

struct NameCase {
    std::string name;
    bool song; // a catalogue `path`
    bool remote; // a `pathServer`
};

// The issue's three, then absolute, drive, scheme, encoded and look-alike forms.
const std::vector<NameCase>& Names() {
    static const std::vector<NameCase> cases = {
        {"fur_elise.mp3", true, true},
        {"F\u00fcr Elise (live) \u2013 100%.mp3", true, true},
        {"a.b.mp3", true, true},
        {"sub/dir/song.mp3", false, true},
        {"../../outside/pwn.mp3", false, false},
        {"../../victim/precious.txt", false, false},
        {"prefs.sqlite", false, true},
        {"/etc/passwd.mp3", false, false},
        {"C:\\songs\\x.mp3", false, false},
        {"c:x.mp3", false, false},
        {"http://evil.example/x.mp3", false, false},
        {"//evil.example/x.mp3", false, false},
        {".hidden.mp3", false, true},
        {".mp3", false, true},
        {"song.MP3", false, true},
        {"song.mp3.txt", false, true},
        {"..mp3", false, false},
        {"..\\x.mp3", false, false},
        {"%2e%2e%2fx.mp3", false, false},
        {"%2E%2e/x.mp3", false, false},
        {"a%2F..%2Fx.mp3", false, false},
        {"%252e%252e%252fx.mp3", false, false},
        {"%2fetc%2fx.mp3", false, false},
        {"a%5cb.mp3", false, false},
        {"a%00.mp3", false, false},
        {"%c0%ae%c0%ae/x.mp3", false, false},
        {std::string("a\0b.mp3", 7), false, false},
        {"a\nb.mp3", false, false},
        {"a\x7f.mp3", false, false},
        {"a\uFF0Fb.mp3", false, false}, // fullwidth solidus
        {"a\u2215b.mp3", false, false}, // division slash
        {"\u2024\u2024\u2215x.mp3", false, false}, // one-dot leaders and a division slash
        {"\uFF0E\uFF0E/x.mp3", false, false}, // fullwidth full stops
        {"a\uFF3Cb.mp3", false, false}, // fullwidth reverse solidus
        {std::string(196, 'x') + ".mp3", true, true},
        {std::string(197, 'x') + ".mp3", false, true}, // longer than a file of ours may be
        {"", false, false},
    };
    return cases;
}

std::string Shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += c < 0x20 || c == 0x7f ? "\\x" + std::to_string(c) : std::string(1, static_cast<char>(c));
    return out;
}

TEST(CatalogueNames, SongAndRemoteNameRules) {
    for (const NameCase& c : Names()) {
        std::string why;
        EXPECT_EQ(IsSongFileName(c.name, &why), c.song) << Shown(c.name) << ": " << why;
        EXPECT_EQ(IsRemoteFileName(c.name, &why), c.remote) << Shown(c.name) << ": " << why;
    }
}

TEST(DataFolder, ResolvesOnlyNamesThatStayInside) {
    Sandbox box;
    test::WriteText(box.data / "real.mp3", "ours");
    fs::create_symlink("../../victim/precious.txt", box.data / "link.mp3");
    fs::create_symlink(box.root / "home/outside", box.data / "linkdir");
    fs::create_symlink("real.mp3", box.data / "inlink.mp3");
    fs::create_directories(box.data / "logs");
    const struct {
        std::string name;
        bool inside;
    } cases[] = {
        {"real.mp3", true},
        {"logs/pondjump.1.log", true},
        {"inlink.mp3", true},
        {"new.bin", true},
        {"../real.mp3", false},
        {"logs/../../x", false},
        {"/etc/passwd", false},
        {"", false},
        {"a//b", false},
        {"./real.mp3", false},
        {"logs/", false},
        {"a\\b", false},
        {"a\tb", false},
        {"link.mp3", false},
        {"linkdir/keep.mp3", false},
        {"linkdir/new.mp3", false},
    };
    const auto before = box.Outside();
    for (const auto& c : cases) {
        std::string why;
        auto full = FileSystem::ResolveInDataFolder(c.name, &why);
        EXPECT_EQ(full.has_value(), c.inside) << c.name << ": " << why;
        if (full) {
            EXPECT_EQ(*full, box.data.string() + "/" + c.name);
        }
        if (c.inside) continue;
        EXPECT_FALSE(why.empty()) << c.name;
        const std::vector<std::uint8_t> bytes = {'p', 'w', 'n'};
        EXPECT_FALSE(FileSystem::WriteDataFile(c.name, bytes)) << c.name;
        EXPECT_FALSE(FileSystem::DeleteDataFile(c.name)) << c.name;
        EXPECT_FALSE(FileSystem::ReadDataFile(c.name).has_value()) << c.name;
        EXPECT_FALSE(FileSystem::DataFileExists(c.name)) << c.name;
        EXPECT_TRUE(FileSystem::DataFile(c.name).empty()) << c.name;
    }
    EXPECT_EQ(box.Outside(), before) << "nothing outside the data folder changes";
    EXPECT_TRUE(fs::is_symlink(box.data / "link.mp3")) << "a refused name is not even unlinked";
    EXPECT_EQ(test::ReadText(box.data / "real.mp3"), "ours");
}

// The store itself on hostile names: reading a hostile catalogue, then every call that could
// touch a file given each refused name directly, as a wrong caller would.
TEST(CatalogueNames, HostileNamesTouchNothingOutsideTheDataFolder) {
    Sandbox box;
    test::ResetProcessState();
    HeadlessOptions ho;
    ho.dataPath = box.data.string();
    HeadlessBackend hb(ho);
    Prefs::Open((box.data / "prefs.sqlite").string());
    Prefs::Current().SetInt("bestscorefur_elise", 4242);
    auto* rv = GameObject::Create("RV")->AddComponent<RemoteVariables>();
    rv->DefaultDataPath = "file://" + box.store.string();
    hb.StepFor(1.1);
    GameObject::Create("Configuration")->AddComponent<Configuration>();
    GameObject::Create("CoreData")->AddComponent<CoreData>();
    auto* files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
    RemoteFilesData::packageFolder = box.store.string(); // so a copy from the package has files to find
    hb.StepFrames(2);

    LogCapture log;
    std::string catalogue = "[";
    for (const NameCase& c : Names()) {
        if (c.song) continue;
        nlohmann::json rec = {{"path", c.name}, {"pathServer", "fur_elise.mp3"}, {"type", "OPEN"}, {"version", 1}};
        catalogue += rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ",";
        nlohmann::json viaServer = {{"path", "ok.mp3"}, {"pathServer", c.name}, {"type", "OPEN"}};
        if (!c.remote && !c.name.empty())
            catalogue += viaServer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ",";
    }
    catalogue += R"({"path":"fur_elise.mp3","name":"Fur Elise","type":"OPEN","version":1}])";
    ASSERT_TRUE(files->LoadConfigDataFromText(catalogue));
    ASSERT_EQ(files->songList.size(), 1u) << "only the good record is read";
    EXPECT_EQ(files->songList.Songs()[0].path, "fur_elise.mp3");
    EXPECT_TRUE(log.Contains("has a path that is refused")) << "each refusal is logged";
    EXPECT_TRUE(log.Contains("has a pathServer"));

    const auto before = box.Outside();
    for (const NameCase& c : Names()) {
        if (c.song) continue;
        files->IsNewData(c.name);
        EXPECT_NE(files->currentFileStatus, FILE_DATA_STATUS::READY) << Shown(c.name);
        files->PrepareRemoteData(c.name);
        hb.StepFrames(3);
        EXPECT_FALSE(files->GetError().empty()) << Shown(c.name) << ": a refused download says so";
        files->CopyFileStreaming(c.name);
        RemoteFilesData::DeleteLocalFile(c.name);
        EXPECT_TRUE(RemoteFilesData::SongAudioPath(c.name).empty()) << Shown(c.name);
    }
    EXPECT_EQ(box.Outside(), before);
    for (const auto& entry : fs::directory_iterator(box.data))
        EXPECT_EQ(entry.path().filename().string().rfind("prefs.sqlite", 0), 0u)
            << "a refused name is never written, even inside: " << entry.path().filename();
    Prefs::Close();
    Prefs::Open((box.data / "prefs.sqlite").string());
    EXPECT_EQ(Prefs::Current().GetInt("bestscorefur_elise", 0), 4242) << "the settings store survives";
    Prefs::Close();
}

// Whole boots, each with the hostile records first in the remote catalogue, as the player's
// game would meet them; the good song must still download and play, and nothing outside the
// data folder or in the settings store may change.
TEST(CatalogueNames, BootWithAHostileCatalogueChangesNothingOutside) {
    // A hostile name asked for with --song is no catalogue song: the boot refuses it and enters
    // no scene, so nothing is downloaded, played or deleted for it.
    enum class Ends { PlaysGoodSong, FailsToLoad, RefusesTheId };
    const struct {
        const char* songId; // what --song asks for ("" = the current song)
        Ends ends;
    } cases[] = {{"", Ends::PlaysGoodSong},
                 {"prefs.sqlite", Ends::RefusesTheId},
                 {"../../victim/precious.txt", Ends::RefusesTheId},
                 {"broken.mp3", Ends::FailsToLoad}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.songId);
        Sandbox box;
        test::ResetProcessState();
        test::WriteText(box.store / "songconfig.json",
                        R"([{"path":"../../outside/pwn.mp3","pathServer":"fur_elise.mp3","type":"OPEN","version":1},)"
                        R"({"path":"../../victim/precious.txt","type":"OPEN"},)"
                        R"({"path":"prefs.sqlite","type":"OPEN"},)"
                        R"({"path":"/tmp/abs.mp3","type":"OPEN"},)"
                        R"({"path":"%2e%2e%2f%2e%2e%2foutside%2fenc.mp3","type":"OPEN"},)"
                        R"({"path":"\uff0e\uff0e\uff0f\uff0e\uff0e\uff0foutside\uff0fwide.mp3","type":"OPEN"},)"
                        R"({"path":"good.mp3","pathServer":"../fur_elise.mp3","type":"OPEN"},)"
                        R"({"path":"good.mp3","name":"Good","pathServer":"fur_elise.mp3","bmp":120,"type":"OPEN","version":1},)"
                        R"({"path":"broken.mp3","name":"Broken","bmp":120,"type":"OPEN","version":1}])");
        // A song file that is on the device but is no MP3: the fader deletes it, and only it.
        test::WriteText(box.data / "broken.mp3", "not audio");
        {
            Prefs::Open((box.data / "prefs.sqlite").string());
            Prefs::Current().SetInt("vbroken.mp3", 1);
            Prefs::Current().SetInt("diamonds", 321);
            // Today's gift is taken: no gift dialog over the home screen's Play.
            Configuration::SetDailyGift(0, Configuration::DateTimeText(Configuration::Now()));
            Prefs::Close();
        }
        const auto before = box.Outside();
        const int messages = Util::messagesShown;
        {
            HeadlessOptions ho;
            ho.dataPath = box.data.string();
            HeadlessBackend hb(ho);
            GameOptions go;
            go.dataFolder = box.data.string();
            go.configPath = "file://" + (box.store / "songconfig.json").string();
            go.dataPath = "file://" + box.store.string();
            go.songId = c.songId;
            go.skipTutorial = true;
            go.randomSeed = 7;
            BootGame(hb.engine(), go);
            auto settledNow = [&] {
                return Spawner::Intance != nullptr || Util::messagesShown > messages || !BootError().empty();
            };
            bool settled = hb.StepUntil([&] { return settledNow() || HomeManager::instance; }, 20);
            if (!settledNow() && HomeManager::instance) {
                // A later launch opens on the home screen: the player taps Play.
                hb.StepFor(0.5);
                const Rect r = HomeManager::instance->gameObject()
                                   ->Find("Panels/HomePanel/Play")
                                   ->GetComponent<RectTransform>()
                                   ->ScreenRect();
                hb.PressAt(r.center().x, r.center().y);
                hb.Step();
                hb.Release();
                settled = hb.StepUntil(settledNow, 20);
            }
            ASSERT_TRUE(settled);
            ASSERT_TRUE(RemoteFilesData::instance);
            EXPECT_EQ(RemoteFilesData::instance->songList.size(), 2u) << "good.mp3 and broken.mp3";
            if (c.ends == Ends::RefusesTheId) {
                EXPECT_FALSE(Spawner::Intance);
                EXPECT_NE(BootError().find("unknown song id"), std::string::npos) << BootError();
                EXPECT_TRUE(fs::exists(box.data / "broken.mp3")) << "nothing is deleted for a refused id";
            } else if (c.ends == Ends::PlaysGoodSong) {
                EXPECT_TRUE(Spawner::Intance) << Util::lastMessage;
                EXPECT_EQ(test::ReadText(box.data / "good.mp3"), test::FixtureSong(".mp3")) << "the good song downloaded";
                EXPECT_FALSE(Spawner::Intance && Spawner::Intance->noteDatas.empty()) << "with its notes";
            } else {
                EXPECT_FALSE(Spawner::Intance);
                EXPECT_FALSE(fs::exists(box.data / "broken.mp3")) << "the song that failed to load is deleted";
            }
            Prefs::Close();
        }
        EXPECT_EQ(box.Outside(), before);
        Prefs::Open((box.data / "prefs.sqlite").string());
        EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), 321) << "progress survives";
        Prefs::Close();
        test::ResetProcessState();
    }
}

} // namespace
} // namespace pj
