// The pondjump program as a user runs it: bad switches, no display, the headless run and an
// offscreen screenshot, each with its exit code and message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

struct Launch {
    std::vector<std::string> args;
    bool noDisplay = false; // without DISPLAY/WAYLAND_DISPLAY
    std::string cwd; // "" = the test's own
    bool obeyPermissions = false; // as root, without the capabilities that override file modes
};

struct Running {
    pid_t pid = 0;
    std::string log;
};

Running Start(Launch launch) {
    const std::string exe = std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump";
    const auto dir = std::filesystem::temp_directory_path() / ("pj-app-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    static int n = 0;
    Running r;
    r.log = (dir / ("out" + std::to_string(n++) + ".txt")).string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (launch.noDisplay && (kv.rfind("DISPLAY=", 0) == 0 || kv.rfind("WAYLAND_DISPLAY=", 0) == 0)) continue;
        if (kv.rfind("ASAN_OPTIONS=", 0) == 0) continue;
        env.push_back(kv);
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("ASAN_OPTIONS=detect_leaks=0"); // the program draws with Mesa, which leaks at exit
    std::vector<char*> envp, argv;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.args;
    args.insert(args.begin(), exe);
    std::string program = exe;
    if (launch.obeyPermissions && ::geteuid() == 0) {
        // setpriv (util-linux) drops them from the bounding set, so the game cannot regain them.
        program = "/usr/bin/setpriv";
        args.insert(args.begin(), {program, "--bounding-set=-dac_override,-dac_read_search,-fowner", "--"});
    }
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, r.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!launch.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, launch.cwd.c_str());
    if (posix_spawn(&r.pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) r.pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

Outcome Finish(const Running& r) {
    Outcome o;
    if (r.pid > 0) {
        int status = 0;
        waitpid(r.pid, &status, 0);
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::ifstream in(r.log);
    std::stringstream ss;
    ss << in.rdbuf();
    o.output = ss.str();
    return o;
}

// Runs pondjump with args, without DISPLAY/WAYLAND_DISPLAY when noDisplay is set.
Outcome RunApp(std::vector<std::string> args, bool noDisplay) { return Finish(Start({std::move(args), noDisplay})); }

Outcome RunApp(Launch launch) { return Finish(Start(std::move(launch))); }

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump")) {
            GTEST_SKIP() << "build the pondjump target first";
        }
        data_ = (std::filesystem::temp_directory_path() / ("pj-app-data-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(data_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(data_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(data_, ec);
        std::filesystem::remove_all(data_ + "-cwd", ec);
    }
    std::string data_;
};

TEST_F(AppRun, BadSwitchesExitWithUsage) {
    const Outcome o = RunApp({"--fps", "fast"}, false);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.output.find("--fps needs a whole number"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("usage: pondjump"), std::string::npos);
}

TEST_F(AppRun, NoDisplaySaysToUseHeadless) {
    const Outcome o = RunApp({"--data", data_}, true);
    EXPECT_EQ(o.code, 3) << o.output;
    EXPECT_NE(o.output.find("--headless"), std::string::npos) << o.output;
}

TEST_F(AppRun, HeadlessRunPrintsItsResult) {
    const Outcome o = RunApp({"--headless", "--seed", "1", "--data", data_}, true);
    EXPECT_NE(o.output.find("Run result: "), std::string::npos) << o.output;
    EXPECT_TRUE(o.code == 0 || o.code == 1) << o.output;
}

TEST_F(AppRun, ScreenshotWithoutADisplayIsDrawnOffscreen) {
    const std::string png = data_ + "-shot/first.png";
    const Outcome o = RunApp({"--screenshot", png, "--after", "0.3", "--data", data_}, true);
    ASSERT_EQ(o.code, 0) << o.output;
    std::ifstream in(png, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8), 0);
    std::filesystem::remove_all(data_ + "-shot");
}

// --screen opens a named screen in a language, in a real window: the settings tab in Arabic is
// highlighted at the left end of the tab bar, where a right-to-left reader starts.
TEST_F(AppRun, AScreenOpensByNameAndRightToLeftStartsAtTheRight) {
    Outcome list = RunApp({"--screen", "list"}, true);
    ASSERT_EQ(list.code, 0) << list.output;
    for (const char* name : {"Loading", "Home.Settings", "Fader", "LanguageSelection", "Shop", "AudioCalibration"})
        EXPECT_NE(list.output.find(std::string(name) + "\n"), std::string::npos) << name;
    EXPECT_EQ(RunApp({"--screen", "Nowhere"}, true).code, 2);
    ASSERT_EQ(RunApp({"--headless", "--seed", "1", "--data", data_}, true).code, 0) << "played once: home next";
    const std::string png = data_ + "-shot/settings.png";
    const Outcome o =
        RunApp({"--screen", "Home.Settings", "--language", "Arabic", "--screenshot", png, "--after", "2.5", "--data", data_},
               std::getenv("DISPLAY") == nullptr);
    ASSERT_EQ(o.code, 0) << o.output;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, 540);
    auto at = [&](int x, int y) {
        return px + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    };
    // Beside the icon, mid-height of the tab bar: the highlight's mint over the bar, or the bar.
    const unsigned char* start = at(14, h - 56);
    const unsigned char* end = at(w - 14, h - 56);
    EXPECT_GT(start[1], start[0] + 25) << "the chosen (settings) tab sits at the left end";
    EXPECT_LT(end[1], end[0] + 15) << "the song tab at the right end is not highlighted";
    stbi_image_free(px);
    std::filesystem::remove_all(data_ + "-shot");
}

TEST_F(AppRun, RelativeFoldersAreTakenFromTheStartFolder) {
    const std::string cwd = data_ + "-cwd";
    std::filesystem::create_directories(cwd);
    std::filesystem::create_directory_symlink(std::string(PONDJUMP_SOURCE_DIR) + "/assets", cwd + "/assets");
    const Outcome o = RunApp({{"--headless", "--seed", "1", "--data", "data1", "--assets", "./assets"}, true, cwd});
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_NE(o.output.find("Run result: score"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("absolute path"), std::string::npos) << o.output;
    EXPECT_TRUE(std::filesystem::exists(cwd + "/data1/prefs.sqlite")) << "the data folder is where it was asked for";
}

TEST_F(AppRun, AnUnknownSongSaysSoAndExitsWithAnError) {
    const Outcome headless = RunApp({"--headless", "--song", "nope.mp3", "--data", data_}, true);
    EXPECT_EQ(headless.code, 2) << headless.output;
    EXPECT_NE(headless.output.find("pondjump: unknown song id 'nope.mp3'"), std::string::npos) << headless.output;
    EXPECT_EQ(headless.output.find("Run result"), std::string::npos) << "no run of another song";
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "the desktop half needs a display";
    const Outcome desktop = RunApp({"--song", "nope.mp3", "--frames", "900", "--data", data_}, false);
    EXPECT_EQ(desktop.code, 2) << desktop.output;
    EXPECT_NE(desktop.output.find("pondjump: unknown song id 'nope.mp3'"), std::string::npos) << desktop.output;
}

TEST_F(AppRun, AReadOnlyDataFolderStillPlays) {
    ASSERT_EQ(RunApp({"--headless", "--seed", "1", "--data", data_}, true).code, 0);
    std::filesystem::permissions(
        data_, std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
        std::filesystem::perm_options::remove);
    const Outcome o = RunApp({{"--headless", "--seed", "1", "--data", data_}, true, "", true});
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_NE(o.output.find("Run result: score"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("cannot be saved"), std::string::npos) << "the player is told: " << o.output;
}

// The first frame the player sees is the title look, not the black of a window still starting.
TEST_F(AppRun, TheFirstFrameShowsTheTitle) {
    const std::string png = data_ + "-shot/first.png";
    const Outcome o = RunApp({"--screenshot", png, "--after", "0", "--data", data_}, std::getenv("DISPLAY") == nullptr);
    ASSERT_EQ(o.code, 0) << o.output;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) {
        return px + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    };
    const unsigned char* corner = at(10, 10);
    // BootSplash::Background(): #1B1F3B, the top of the shell's backdrop
    EXPECT_NEAR(corner[0], 0x1B, 3);
    EXPECT_NEAR(corner[1], 0x1F, 3);
    EXPECT_NEAR(corner[2], 0x3B, 3);
    int bright = 0; // the white title in the middle band
    for (int x = 0; x < w; ++x) bright += at(x, h / 2 - h / 14)[0] > 200;
    EXPECT_GT(bright, 0) << "the title is drawn";
    stbi_image_free(px);
    std::filesystem::remove_all(data_ + "-shot");
}

// Waits until the running game's log holds `text`; false after `seconds`.
bool WaitForLine(const Running& r, const std::string& text, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(r.log);
        std::stringstream ss;
        ss << in.rdbuf();
        if (ss.str().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The X window of a running game, by its process: other tests may have a Pondjump window open
// on the same display. A search fails when some other window closes under it: tried again.
std::string WindowOf(pid_t pid) {
    const std::string search = "xdotool search --pid " + std::to_string(pid) + " --name '^Pondjump$' 2>/dev/null";
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (FILE* p = ::popen(search.c_str(), "r")) {
            char line[64] = {};
            const bool got = std::fgets(line, sizeof line, p) != nullptr;
            ::pclose(p);
            const std::string id = std::string(line).substr(0, std::string(line).find_first_not_of("0123456789"));
            if (got && !id.empty()) return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// Hidden (unmapped, as a minimised window is) the game is held: no frames, the music stands,
// and it goes on from the same place when shown again.
TEST_F(AppRun, AHiddenWindowHoldsTheGameAndResumesWhereItWas) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    const Running app = Start({{"--autoplay", "--frames", "420", "--data", data_}});
    ASSERT_GT(app.pid, 0);
    // Into the run first (the bot taps start), then away for a second and back. Each step waits
    // for the game to say it got there, so a slow machine only makes the test longer.
    const bool live = WaitForLine(app, "GameStart: play is live", 120);
    if (live) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string window = live ? WindowOf(app.pid) : "";
    const bool unmapped = !window.empty() && std::system(("xdotool windowunmap " + window).c_str()) == 0;
    const bool held = unmapped && WaitForLine(app, "App: in the background at music ", 60);
    if (held) std::this_thread::sleep_for(std::chrono::seconds(1));
    const bool mapped = unmapped && std::system(("xdotool windowmap " + window).c_str()) == 0;
    const Outcome o = Finish(app);
    ASSERT_TRUE(live) << o.output;
    ASSERT_FALSE(window.empty()) << "no window of the game's process";
    ASSERT_TRUE(unmapped && mapped);
    ASSERT_TRUE(held) << o.output;
    ASSERT_EQ(o.code, 0) << o.output;
    const auto away = o.output.find("App: in the background at music ");
    const auto back = o.output.find("App: back after ");
    ASSERT_NE(back, std::string::npos) << o.output;
    const double musicAway = std::atof(o.output.c_str() + away + std::strlen("App: in the background at music "));
    const double secondsAway = std::atof(o.output.c_str() + back + std::strlen("App: back after "));
    const auto at = o.output.find("music at ", back);
    ASSERT_NE(at, std::string::npos);
    const double musicBack = std::atof(o.output.c_str() + at + std::strlen("music at "));
    EXPECT_GE(secondsAway, 0.9);
    EXPECT_GT(musicAway, 0.0) << "hidden while the song played";
    // Held, the clock may only finish the one block the device had already mixed (a few ms);
    // music left playing would have moved on by the whole second away.
    EXPECT_GE(musicBack, musicAway) << "the music never goes back";
    EXPECT_LT(musicBack - musicAway, 0.1) << "the music held its place while away";
}

} // namespace
