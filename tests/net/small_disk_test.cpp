// The size-limited folder for full-disk tests: a write through the engine's FileSystem that
// does not fit fails with a clear error, keeps the old file and leaves no temp file, in both
// kinds (tmpfs as root, the file-size limit otherwise); the mount never outlives its owner.
#include "engine/file_system.h"
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pj::FileSystem;
using pj::test::SmallDisk;

namespace {

bool Mounted(const std::string& path) {
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line))
        if (line.find(" " + path + " ") != std::string::npos) return true;
    return false;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// In the child: a small file fits, then a song four times the folder's size does not.
int WriteUntilFull(const SmallDisk& disk, std::string& report) {
    const std::string old = disk.path() + "/song.mp3";
    if (auto r = FileSystem::WriteAllText(old, "old song"); !r) {
        report = "small write failed: " + r.error;
        return 1;
    }
    const std::vector<std::uint8_t> big(disk.bytes() * 4, 0x5a);
    const auto r = FileSystem::WriteAllBytes(old, big);
    report = r.error;
    return r ? 2 : 0;
}

TEST(SmallDiskTest, AWriteThatDoesNotFitFailsClearlyAndKeepsTheOldFile) {
    struct Case {
        SmallDisk::Mode mode;
        bool needsRoot;
        std::string text;
    };
    const std::vector<Case> cases = {
        {SmallDisk::Mode::Auto, true, "No space left on device"},
        {SmallDisk::Mode::FileSizeLimit, false, "File too large"},
    };
    for (const auto& c : cases) {
        SmallDisk disk(64 * 1024, c.mode);
        SCOPED_TRACE(disk.Describe());
        if (c.needsRoot && !disk.mounted()) {
            std::cout << "tmpfs case not tried: " << disk.Describe() << "\n";
            continue;
        }
        const auto result = disk.RunLimited([&](std::string& report) { return WriteUntilFull(disk, report); });
        EXPECT_EQ(result.exitCode, 0) << result.report;
        EXPECT_NE(result.report.find("Cannot write " + disk.path() + "/song.mp3: " + c.text), std::string::npos) << result.report;
        EXPECT_EQ(FileSystem::ReadAllText(disk.path() + "/song.mp3").value_or("?"), "old song");
        EXPECT_EQ(Entries(disk.path()), std::vector<std::string>{"song.mp3"}) << "no temp file left";
    }
}

// The tmpfs is full for this process too (no child needed), and it is gone with its owner.
TEST(SmallDiskTest, TmpfsIsFullInProcessAndUnmountedAfterwards) {
    std::string path;
    {
        SmallDisk disk(64 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.Describe();
        path = disk.path();
        EXPECT_TRUE(Mounted(path));
        struct statvfs st {};
        ASSERT_EQ(::statvfs(path.c_str(), &st), 0);
        EXPECT_EQ(st.f_blocks * st.f_frsize, 64u * 1024) << "the size asked for";
        const auto r = FileSystem::WriteAllBytes(path + "/big.mp3", std::vector<std::uint8_t>(200 * 1024, 1));
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("No space left on device"), std::string::npos) << r.error;
        EXPECT_TRUE(FileSystem::WriteAllText(path + "/fits.txt", "small")) << "room remains after the failure";
    }
    EXPECT_FALSE(Mounted(path));
    EXPECT_FALSE(fs::exists(path));
}

// A mount left by a run that crashed (its pid no longer alive) is removed by the next one;
// a live owner's mount is left alone.
TEST(SmallDiskTest, StaleMountsOfDeadOwnersAreRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path stale = fs::temp_directory_path() / ("pj_smalldisk_" + std::to_string(dead) + "_crashed");
    fs::create_directories(stale);
    if (::mount("tmpfs", stale.c_str(), "tmpfs", 0, "size=4096") != 0) {
        fs::remove(stale);
        GTEST_SKIP() << "mount is not allowed here";
    }
    SmallDisk live(4096);
    ASSERT_TRUE(live.mounted());
    SmallDisk::RemoveStaleMounts();
    EXPECT_FALSE(Mounted(stale.string()));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(Mounted(live.path())) << "ours is alive and stays";
}

// What the body reports comes back whatever way it ends.
TEST(SmallDiskTest, RunLimitedReportsExitCodesThrowsAndKills) {
    SmallDisk disk(4096, SmallDisk::Mode::FileSizeLimit);
    auto ok = disk.RunLimited([](std::string& r) {
        r = "fine";
        return 0;
    });
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.report, "fine");
    auto threw = disk.RunLimited([](std::string&) -> int { throw std::runtime_error("boom"); });
    EXPECT_EQ(threw.exitCode, 99);
    EXPECT_NE(threw.report.find("boom"), std::string::npos);
    auto hung = disk.RunLimited(
        [](std::string&) {
            ::pause();
            return 0;
        },
        std::chrono::milliseconds(200));
    EXPECT_EQ(hung.exitCode, 128 + SIGKILL);
    EXPECT_NE(hung.report.find("killed after 200 ms"), std::string::npos);
}

} // namespace
