// FileSystem: whole-file round trips, atomic replacement leaving no stray files, failures
// that leave the old content and say why, listing, and the data folder.
#include "engine/file_system.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the file functions against a real temporary folder and checks both their results and what
// is left on disk. Each test gets its own empty folder from SetUp, builds paths in it with P, and
// loses it again in TearDown. Several tests finish by listing or probing the folder, since a call
// may report the right result and still leave something wrong behind. std::filesystem prepares the
// folders independently of the code under test.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running at the same time out of each
        // other's folders.
        dir = (fs::temp_directory_path() /
               ("pj_fs_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // A crashed run may have left a folder with the same name, and stray files would upset the
        // listing checks.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

TEST_F(FileSystemTest, WritesReplaceWholeFilesAndLeaveNothingBehind) {
    // The explicit length 6 keeps the zero byte and what follows it; a plain literal would stop
    // after three characters. The sizes go 6, 300000, 5, 0, so both growing and shrinking are
    // covered.
    const std::vector<std::string> contents = {std::string("ID3\0\x01\xff", 6), std::string(300000, 'm'), "short", ""};
    for (const auto& c : contents) {
        ASSERT_TRUE(pj::FileSystem::WriteAllBytes(P("song.mp3"), Bytes(c))) << c.size();
        auto back = pj::FileSystem::ReadAllBytes(P("song.mp3"));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, Bytes(c)) << "a shorter write must not keep the old tail";
    }
    EXPECT_EQ(pj::FileSystem::ListFiles(dir), std::vector<std::string>{"song.mp3"}) << "no temporary files left";

    ASSERT_TRUE(pj::FileSystem::WriteAllText(P("songconfig.json"), "[{\"path\":\"a.mp3\"}]"));
    // The fallback "?" turns a failed read into an ordinary mismatch.
    EXPECT_EQ(pj::FileSystem::ReadAllText(P("songconfig.json")).value_or("?"), "[{\"path\":\"a.mp3\"}]");
}

TEST_F(FileSystemTest, FailuresSayWhatAndKeepTheOldFile) {
    ASSERT_TRUE(pj::FileSystem::WriteAllText(P("keep.bin"), "old"));

    // The parent folder does not exist, and writing must fail instead of creating it.
    const pj::FileResult noFolder = pj::FileSystem::WriteAllText(P("missing/keep.bin"), "new");
    EXPECT_FALSE(noFolder);
    EXPECT_NE(noFolder.error.find(P("missing/keep.bin")), std::string::npos) << noFolder.error;

    fs::create_directories(P("folder"));
    // The target is an existing folder: the write must fail and leave the folder standing, as
    // checked below.
    const pj::FileResult onFolder = pj::FileSystem::WriteAllText(P("folder"), "new");
    EXPECT_FALSE(onFolder);
    EXPECT_NE(onFolder.error.find("folder"), std::string::npos);
    EXPECT_TRUE(pj::FileSystem::DirectoryExists(P("folder")));

    std::string why;
    EXPECT_FALSE(pj::FileSystem::ReadAllBytes(P("nope.bin"), &why).has_value());
    EXPECT_NE(why.find("nope.bin"), std::string::npos);
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    EXPECT_FALSE(pj::FileSystem::ReadAllText(P("folder")).has_value()) << "a folder is not a file";

    // Checked after all the failures, so none of them may have touched the old content.
    EXPECT_EQ(pj::FileSystem::ReadAllText(P("keep.bin")).value_or("?"), "old");
    // The subfolder made above is not listed, and a failed write must not leave a temporary file
    // here.
    EXPECT_EQ(pj::FileSystem::ListFiles(dir), std::vector<std::string>{"keep.bin"});
}

TEST_F(FileSystemTest, DeleteAndCreateDirectory) {
    ASSERT_TRUE(pj::FileSystem::WriteAllText(P("a.mp3"), "x"));
    EXPECT_TRUE(pj::FileSystem::Exists(P("a.mp3")));
    EXPECT_TRUE(pj::FileSystem::Delete(P("a.mp3")));
    EXPECT_FALSE(pj::FileSystem::Exists(P("a.mp3")));
    EXPECT_TRUE(pj::FileSystem::Delete(P("a.mp3"))) << "deleting what is gone is fine";

    ASSERT_TRUE(pj::FileSystem::CreateDirectory(P("x/y/z")));
    EXPECT_TRUE(pj::FileSystem::CreateDirectory(P("x/y/z"))) << "already there";
    // Puts a file deep inside, so the refused delete of x can be shown to have removed nothing
    // below it either.
    ASSERT_TRUE(pj::FileSystem::WriteAllText(P("x/y/z/f"), "1"));
    EXPECT_FALSE(pj::FileSystem::Delete(P("x"))) << "folders are never removed";
    EXPECT_TRUE(pj::FileSystem::Exists(P("x/y/z/f")));
    EXPECT_FALSE(pj::FileSystem::Exists(P("x"))) << "Exists means a file";

    EXPECT_FALSE(pj::FileSystem::CreateDirectory(P("x/y/z/f/g"))) << "a file is in the way";
}

TEST_F(FileSystemTest, ListingSeparatesFilesAndFoldersSorted) {
    for (const char* f : {"b.mp3", "A.mp3", ".hidden", "c d.mp3"}) ASSERT_TRUE(pj::FileSystem::WriteAllText(P(f), f));
    fs::create_directories(P("Music"));
    fs::create_directories(P("alpha"));
    // The order is by character code, not alphabetical without regard to case: the dot comes
    // first, then capitals, then small letters. That also puts Music before alpha.
    EXPECT_EQ(pj::FileSystem::ListFiles(dir), (std::vector<std::string>{".hidden", "A.mp3", "b.mp3", "c d.mp3"}));
    EXPECT_EQ(pj::FileSystem::ListDirectories(dir), (std::vector<std::string>{"Music", "alpha"}));
    // A missing folder gives an empty list, so a caller cannot tell it from an empty folder by
    // this result.
    EXPECT_TRUE(pj::FileSystem::ListFiles(P("not-there")).empty());
}

TEST_F(FileSystemTest, DataFolderIsCreatedWhenSet) {
    // Ends in two slashes, so dropping just one would fail the comparison below.
    const std::string data = P("data/") + "/"; // trailing slashes are dropped
    ASSERT_TRUE(pj::FileSystem::SetPersistentDataPath(data));
    EXPECT_EQ(pj::FileSystem::PersistentDataPath(), P("data"));
    EXPECT_TRUE(pj::FileSystem::DirectoryExists(P("data")));
    // The name is joined with exactly one slash, which relies on the stored path having none at
    // its end.
    EXPECT_EQ(pj::FileSystem::DataFile("songlocal.csv"), P("data") + "/songlocal.csv");
    EXPECT_FALSE(pj::FileSystem::SetPersistentDataPath(""));
}
