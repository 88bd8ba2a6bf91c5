// The pondjump program as a user runs it: bad switches, no display, the headless run and an
// offscreen screenshot, each with its exit code and message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

// Runs pondjump with args, without DISPLAY/WAYLAND_DISPLAY when noDisplay is set.
Outcome RunApp(std::vector<std::string> args, bool noDisplay) {
    const std::string exe = std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump";
    const auto dir = std::filesystem::temp_directory_path() / ("pj-app-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "out.txt").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (noDisplay && (kv.rfind("DISPLAY=", 0) == 0 || kv.rfind("WAYLAND_DISPLAY=", 0) == 0)) continue;
        if (kv.rfind("ASAN_OPTIONS=", 0) == 0) continue;
        env.push_back(kv);
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("ASAN_OPTIONS=detect_leaks=0"); // the program draws with Mesa, which leaks at exit
    std::vector<char*> envp, argv;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    args.insert(args.begin(), exe);
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    Outcome o;
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    o.output = ss.str();
    return o;
}

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump")) {
            GTEST_SKIP() << "build the pondjump target first";
        }
        data_ = (std::filesystem::temp_directory_path() / ("pj-app-data-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(data_);
    }
    void TearDown() override { std::filesystem::remove_all(data_); }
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

} // namespace
