// The imported-song list "songlocal.csv": what a file gives (Base64 fields, rows that do not
// decode, unencoded rows, tempo floors, either decimal mark), the list order and file after
// additions and removals, a list that cannot be saved, and imported files that are only ever
// read where they lie, even when they cannot be played.
#include <gtest/gtest.h>

#include "data/base64.h"
#include "data/csv_reader.h"
#include "data/localization_manager.h"
#include "shell/util.h"
#include "tests/data/catalogue_sandbox.h"

namespace pj {
namespace {

using test::ReadText;
using test::SongStore;
using test::WriteText;
namespace fs = std::filesystem;

std::string B64(const std::string& s) { return Base64Encode(s); }

struct Row {
    std::string path, name;
    float bmp;
};

std::vector<Row> Rows(const SongMap& list) {
    std::vector<Row> rows;
    for (const auto& s : list.Songs()) rows.push_back({s.path, s.name, s.bmp});
    return rows;
}

TEST(LoadSongLocal, RowsDecodeOrStayAsTheyAreAndUnencodedRowsGo) {
    SongStore s("http://127.0.0.1:9/nothing");
    std::vector<std::string> messages;
    struct Listen {
        uint32_t id;
        ~Listen() { RemoteFilesData::OnLocalSongError().RemoveListener(id); } // the event outlives the test
    } listen{RemoteFilesData::OnLocalSongError().AddListener([&](const std::string& m) { messages.push_back(m); })};
    const std::string text = std::string(CSVReader::songLocalHeader) + "\n" + B64("/sdcard/Music/Ünïcode, song.mp3") + "," +
                             B64("Ünïcode, song") + ",128.5,0.25,50,LOCK,3\n" +
                             "/sdcard/Music/plain.mp3,Plain,120,0,50,OPEN,0\n" + // written unencoded: skipped
                             B64("/sdcard/slow.mp3") + "," + B64("Slow") + ",40,0,50,OPEN,0\n" + // below 50: 100
                             B64("/sdcard/fifty.mp3") + "," + B64("Fifty") + ",50,0,50,OPEN,0\n" + B64("/sdcard/word.mp3") + "," +
                             B64("Word") + ",fast,0,50,OPEN,0\n" + // not a number: 0, then 100
                             B64("/sdcard/comma.mp3") + "," + B64("Comma") + ",\"99,5\",0,50,OPEN,0\n" + "not base64!," +
                             B64("Kept") + ",90,0,50,OPEN,0\n" + // path does not decode
                             B64("/sdcard/badname.mp3") + ",Name?,90,0,50,OPEN,0\r\n"; // name does not decode; CRLF
    WriteText(s.box.data / "songlocal.csv", text);
    s.files->LoadSongLocal();
    const std::vector<std::pair<std::string, std::string>> expect = {
        {"/sdcard/Music/Ünïcode, song.mp3", "Ünïcode, song"},
        {"/sdcard/slow.mp3", "Slow"},
        {"/sdcard/fifty.mp3", "Fifty"},
        {"/sdcard/word.mp3", "Word"},
        {"/sdcard/comma.mp3", "Comma"},
        {"not base64!", B64("Kept")},
        {"/sdcard/badname.mp3", "Name?"},
    };
    const std::vector<float> bmps = {128.5f, 100, 50, 100, 99.5f, 90, 90};
    const auto rows = Rows(s.files->localSongList);
    ASSERT_EQ(rows.size(), expect.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].path, expect[i].first) << i;
        EXPECT_EQ(rows[i].name, expect[i].second) << i;
        EXPECT_FLOAT_EQ(rows[i].bmp, bmps[i]) << rows[i].path;
    }
    for (const auto& song : s.files->localSongList.Songs()) EXPECT_EQ(song.type, "OPEN") << song.path;
    const SongItemModel* first = s.files->localSongList.Find("/sdcard/Music/Ünïcode, song.mp3");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->startTime, 0.25f);
    EXPECT_EQ(first->version, 3);
    EXPECT_FALSE(s.files->IsLocalSong("/sdcard/Music/plain.mp3"));
    ASSERT_EQ(messages.size(), 2u) << "one message per row that does not decode";
    EXPECT_NE(messages[0].find("Base64"), std::string::npos) << messages[0];
    EXPECT_EQ(Util::lastMessage, messages[1]) << "the fader passes it to the message popup";
}

TEST(LoadSongLocal, IsReadAtTheStartUpCheck) {
    SongStore s("http://127.0.0.1:9/nothing");
    WriteText(s.box.data / "songlocal.csv",
              std::string(CSVReader::songLocalHeader) + "\n" + B64("/m/a.mp3") + "," + B64("A") + ",120,0,50,OPEN,0");
    s.files->CheckVersions();
    EXPECT_TRUE(s.files->IsLocalSong("/m/a.mp3"));
    EXPECT_TRUE(s.files->isCheckedVersions);
}

TEST(LocalSongList, AdditionsGoFirstAndEveryChangeIsWritten) {
    SongStore s("http://127.0.0.1:9/nothing");
    auto song = [](const std::string& path, float bmp) {
        return SongItemModel(path, "Name of " + path, bmp, 0.5f, 50, "OPEN", 0);
    };
    s.files->AddSongLocal(song("/m/one, first.mp3", 60));
    s.files->AddSongLocal(song("/m/two.mp3", 92));
    s.files->AddSongLocal(song("/m/three.mp3", 140));
    s.files->RemoveSongLocal("/m/two.mp3");
    s.files->RemoveSongLocal("/m/never-added.mp3");
    s.files->AddSongLocal(song("/m/one, first.mp3", 101.25f)); // imported again: first, with its new values
    const auto paths = [](const SongMap& m) {
        std::vector<std::string> out;
        for (const auto& x : m.Songs()) out.push_back(x.path);
        return out;
    };
    const std::vector<std::string> expect = {"/m/one, first.mp3", "/m/three.mp3"};
    EXPECT_EQ(paths(s.files->localSongList), expect);
    EXPECT_GT(Prefs::Current().GetInt("/m/three.mp3selected_theme", -1), -1) << "an added song gets its theme";

    const std::string file = ReadText(s.box.data / "songlocal.csv");
    EXPECT_EQ(file.rfind(std::string(CSVReader::songLocalHeader) + "\n", 0), 0u) << file;
    EXPECT_EQ(file.find("/m/"), std::string::npos) << "paths are stored in Base64: " << file;
    EXPECT_NE(file.back(), '\n');
    // What the file holds reads back as the list (a fresh start).
    s.files->localSongList = SongMap();
    s.files->LoadSongLocal();
    EXPECT_EQ(paths(s.files->localSongList), expect);
    EXPECT_FLOAT_EQ(s.files->localSongList.Find("/m/one, first.mp3")->bmp, 101.25f);
    EXPECT_EQ(s.files->localSongList.Find("/m/three.mp3")->name, "Name of /m/three.mp3");
}

TEST(LocalSongList, AListThatCannotBeSavedSaysSo) {
    SongStore s("http://127.0.0.1:9/nothing");
    fs::create_directories(s.box.data / "songlocal.csv"); // in the way of the file (root ignores modes)
    const int shown = Util::messagesShown;
    s.files->AddSongLocal(SongItemModel("/m/new.mp3", "New", 120, 0, 50, "OPEN", 0));
    EXPECT_EQ(Util::messagesShown, shown + 1) << "the player is told";
    EXPECT_NE(Util::lastMessage.find("songlocal.csv"), std::string::npos) << Util::lastMessage;
    EXPECT_TRUE(s.files->IsLocalSong("/m/new.mp3")) << "the song stays in the list for this session";
    for (const auto& e : fs::directory_iterator(s.box.data))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// An imported song is played from where it lies; one that cannot be played ends in
// CANT_LOAD_SONG with its path, and its file (not ours) is left exactly as it was.
TEST(LocalSongList, AnImportedFileIsNeverWrittenOrDeleted) {
    SongStore s("http://127.0.0.1:9/nothing");
    const fs::path outside = s.box.root / "home/outside/keep.mp3";
    const auto before = s.box.Outside();
    s.files->AddSongLocal(SongItemModel(outside.string(), "Keep", 120, 0, 50, "OPEN", 0));
    s.fader->loadSongTime = 0.2f;
    const int shown = Util::messagesShown;
    s.fader->FadeTo("Theme0", outside.string());
    ASSERT_TRUE(s.StepUntil([&] { return Util::messagesShown > shown; }));
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("CANT_LOAD_SONG") + ": " + outside.string());
    EXPECT_FALSE(s.Opened());
    s.files->RemoveSongLocal(outside.string());
    EXPECT_EQ(s.box.Outside(), before);
}

} // namespace
} // namespace pj
