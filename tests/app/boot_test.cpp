// The game boots and a run plays whatever state the data folder is in, and nothing saved is
// lost: a read-only folder (its progress is read and used), a file where the folder should be,
// a damaged settings file (kept aside byte for byte); the player is told. Also: an unknown song
// stops the boot with a clear error, hostile cached tuning values do not stick a run, and the
// back key acts when it is released.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "data/configuration.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "scenes/notice_banner.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"
#include "shell/util.h"
#include "tests/support/file_permissions.h"

namespace pj {
namespace {

namespace fs = std::filesystem;

void ResetProcessState() {
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    MobileServices::instance().ResetForTests();
    AnalyticHelper::ResetForTests();
    Prefs::Close();
    Util::lastMessage.clear();
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A short fingerprint of a file's bytes, fit to print in a failure.
std::string Fingerprint(const fs::path& p) {
    const std::string bytes = ReadFile(p);
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

// name -> fingerprint of every file under `root` (the root itself when it is a file).
std::map<std::string, std::string> Contents(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (fs::is_regular_file(root)) out[root.filename().string()] = Fingerprint(root);
    if (fs::is_directory(root))
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = Fingerprint(e.path());
    return out;
}

class Boot : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        base_ = fs::temp_directory_path() /
                ("pj-boot-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_);
        data_ = base_ / "data";
    }
    void TearDown() override {
        ResetProcessState();
        std::error_code ec;
        fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base_, ec);
    }
    RunResult Play(std::string song = {}) {
        HeadlessRunOptions run;
        run.game.dataFolder = data_.string();
        run.game.songId = std::move(song);
        run.game.randomSeed = 4242;
        run.stopAfterLandings = 40; // a short run: enough to show it plays
        return RunHeadlessGame(run);
    }
    // A data folder as a player leaves it: a run played, and a setting of their own.
    void PlayedBefore() {
        const RunResult first = Play();
        ASSERT_TRUE(first.ok) << first.error;
        Prefs::Open((data_ / "prefs.sqlite").string());
        Prefs::Current().SetString("language_id", "Deutsch");
        Prefs::Close();
        ResetProcessState();
    }
    fs::path base_, data_;
};

TEST_F(Boot, AReadOnlyDataFolderStillPlaysWithTheSavedProgress) {
    PlayedBefore();
    const int playsBefore = [&] {
        Prefs p((data_ / "prefs.sqlite").string());
        return p.GetInt("PlayCount", 0);
    }();
    Prefs::Close();
    const auto before = Contents(data_);
    RunResult r;
    {
        test::ReadOnly ro(data_);
        test::ObeyFilePermissions obey;
        if (!obey.Works()) GTEST_SKIP() << "running as root without the right to drop capabilities";
        LogCapture log;
        r = Play();
        EXPECT_TRUE(log.Contains("cannot be written")) << "a clear log line";
        EXPECT_EQ(Prefs::Current().GetString("language_id"), "Deutsch") << "the saved settings are the ones in play";
        EXPECT_FALSE(Prefs::Current().IsPersistent());
    }
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.score, 0);
    EXPECT_EQ(r.playCount, playsBefore + 1) << "the run counted on top of the saved count";
    EXPECT_NE(Util::lastMessage.find("cannot be saved"), std::string::npos) << Util::lastMessage;
    EXPECT_EQ(Contents(data_), before) << "nothing in the folder changed";
}

TEST_F(Boot, BadDataFoldersAndSettingsFilesStillPlay) {
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) & 0xff);
    const struct {
        const char* name;
        void (*make)(const fs::path& data, const std::string& garbage);
        const char* message;
    } cases[] = {
        {"a file where the data folder should be",
         [](const fs::path& d, const std::string&) { std::ofstream(d) << "not a folder"; }, "cannot be saved"},
        {"a damaged settings file",
         [](const fs::path& d, const std::string& g) {
             fs::create_directories(d);
             std::ofstream(d / "prefs.sqlite", std::ios::binary) << g;
         },
         "damaged"},
        {"a folder where the settings file should be",
         [](const fs::path& d, const std::string&) { fs::create_directories(d / "prefs.sqlite"); }, "cannot be saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_);
        c.make(data_, garbage);
        const auto before = Contents(data_);
        ResetProcessState();
        const RunResult r = Play();
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_GT(r.score, 0);
        EXPECT_NE(Util::lastMessage.find(c.message), std::string::npos) << Util::lastMessage;
        // Whatever was there is still there: a damaged file is kept aside byte for byte.
        const auto after = Contents(data_);
        for (const auto& [name, bytes] : before) {
            bool kept = after.count(name) && after.at(name) == bytes;
            for (const auto& [other, otherBytes] : after)
                kept = kept || (other.rfind(name + ".corrupt-", 0) == 0 && otherBytes == bytes);
            EXPECT_TRUE(kept) << name << " was lost";
        }
    }
}

// The notice is on screen over the first scene, not only in the log.
TEST_F(Boot, TheNoticeShowsOverTheScene) {
    std::ofstream(data_) << "not a folder";
    HeadlessOptions ho;
    ho.dataPath = data_.string();
    HeadlessBackend hb(ho);
    GameOptions go;
    go.dataFolder = data_.string();
    go.skipTutorial = true;
    BootGame(hb.engine(), go);
    hb.StepFor(0.5);
    ASSERT_NE(NoticeBanner::instance, nullptr);
    EXPECT_TRUE(NoticeBanner::instance->gameObject()->IsActiveInHierarchy());
    EXPECT_NE(NoticeBanner::instance->text->text.find("cannot be saved"), std::string::npos);
    hb.StepFor(NoticeBanner::instance->seconds + 0.5);
    EXPECT_FALSE(NoticeBanner::instance->gameObject()->IsActiveInHierarchy()) << "it goes after a while";
}

TEST_F(Boot, AnUnknownSongStopsTheBootAndKeepsTheCurrentSong) {
    PlayedBefore();
    Prefs::Open((data_ / "prefs.sqlite").string());
    const std::string current = Prefs::Current().GetString("current_song");
    ASSERT_FALSE(current.empty());
    Prefs::Close();
    LogCapture log;
    const RunResult r = Play("no_such_song.mp3");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.unknownSong);
    EXPECT_NE(r.error.find("unknown song id 'no_such_song.mp3'"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("minuet_in_g.mp3"), std::string::npos) << "the message names the songs there are";
    EXPECT_TRUE(log.Contains("unknown song id"));
    Prefs p((data_ / "prefs.sqlite").string());
    EXPECT_EQ(p.GetString("current_song"), current);
}

// Values cached by an earlier version or a bad remote answer: once they stuck the run at score
// 0 or kept the play scene from opening.
TEST_F(Boot, HostileCachedTuningValuesDoNotStickTheRun) {
    fs::create_directories(data_);
    {
        Prefs p((data_ / "prefs.sqlite").string());
        p.SetFloat("JumpHeight", 0);
        p.SetFloat("BallSpeed", 1e30f);
        p.SetFloat("Block_Span", -1);
        p.SetInt("Block_Total", 0);
        p.SetInt("DiamondsRate", 0);
        p.SetInt("Distance_Interval", 0);
        p.SetInt("DefaultThemeNew", 99);
        p.SetString("Distance_MinMax1", "9,x,,-1");
        p.SetString("ThemeArray", "9,x,,-1");
    }
    const RunResult r = Play();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(r.score, 40);
    EXPECT_EQ(r.refused, 0);
}

// The back key acts in the frame it comes up (a phone's back key), not while held down.
TEST_F(Boot, TheBackKeyActsOnRelease) {
    HeadlessBackend hb;
    GameObject::Create("Configuration")->AddComponent<Configuration>();
    hb.StepFrames(2);
    Time::timeScale = 0; // the first thing the back key does is set it back to 1
    hb.input().HoldBack();
    hb.StepFrames(3);
    EXPECT_EQ(Time::timeScale, 0) << "nothing happens while the key is down";
    hb.input().ReleaseBack();
    hb.Step();
    EXPECT_EQ(Time::timeScale, 1);
    Time::timeScale = 1;
}

} // namespace
} // namespace pj
