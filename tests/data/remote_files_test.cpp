// The song files of the catalogue: remote addresses, when a song must be fetched (the version
// boundary), downloads from a real loopback HTTP server (what is saved when either file is
// missing or the audio is not a whole MP3, a full disk, a failed request of an earlier song),
// shipped songs that open from the package whatever the settings say, leftovers of cut writes,
// and the scene fader on the way to the play scene.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/localization_manager.h"
#include "data/song_file_names.h"
#include "engine/log.h"
#include "shell/util.h"
#include "tests/data/catalogue_sandbox.h"

namespace pj {
namespace {

using test::FixtureSong;
using test::ReadText;
using test::SongServer;
using test::SongStore;
using test::WriteText;
namespace fs = std::filesystem;

// Follows a catalogue song from its remote address to the opened play scene. The tests climb in
// that order: building the address, deciding from stored version and package whether a fetch is
// due, downloading and saving, and finally the fader that drives all of it. Download and Fade each
// join a loopback SongServer to a SongStore that points at it; a test publishes a catalogue, steps
// frames until a result shows, then compares server hits, files in the data folder, the stored
// version and the status. The song files and their stored versions must agree, so most failure
// cases check both.
TEST(RemotePath, CatalogueTableAndSongsHaveTheirOwnAddresses) {
    // The catalogue and localization.csv are addressed beside the configured catalogue file, and
    // songs under the data path. A trailing slash on the data path must not be doubled, and
    // subfolders in a song's path are kept.
    const struct {
        const char* config;
        const char* data;
        const char* file;
        const char* address;
    } cases[] = {
        {"https://h.example/v4/data/songconfig.json", "https://h.example/songs", "songconfig.json",
         "https://h.example/v4/data/songconfig.json"},
        {"https://h.example/v4/data/songconfig.json", "https://h.example/songs", "localization.csv",
         "https://h.example/v4/data/localization.csv"},
        {"https://h.example/c.json", "https://h.example/songs", "a.mp3", "https://h.example/songs/a.mp3"},
        {"https://h.example/c.json", "https://h.example/songs/", "a.mp3", "https://h.example/songs/a.mp3"},
        {"https://h.example/c.json", "https://h.example/songs", "pack/2/a.bin", "https://h.example/songs/pack/2/a.bin"},
        {"file:///srv/store/songconfig.json", "file:///srv/store", "localization.csv", "file:///srv/store/localization.csv"},
    };
    for (const auto& c : cases) {
        test::ResetProcessState();
        HeadlessBackend hb;
        auto* rv = GameObject::Create("RV")->AddComponent<RemoteVariables>();
        // Both addresses are set before the first frame, so the 1.1 seconds stepped below run with
        // them in place.
        rv->DefaultConfigPath = c.config;
        rv->DefaultDataPath = c.data;
        hb.StepFor(1.1);
        EXPECT_EQ(RemoteFilesData::RemotePath(c.file), c.address) << c.config << " " << c.data << " " << c.file;
    }
    // The loop resets before each case, so the last case needs this one to leave nothing for later
    // tests.
    test::ResetProcessState();
}

// Shipped songs live in <root>/package; "ship.mp3" is one.
void ShipSong(const SongStore& s, const std::string& name) {
    // The fixture bytes differ from the texts the tests write as older copies, so the content
    // alone tells where a file on the device came from.
    WriteText(s.box.root / "package" / name, FixtureSong(".mp3"));
    WriteText(s.box.root / "package" / NoteFileName(name), FixtureSong(".bin"));
}

TEST(IsNewData, TheStoredVersionDecidesAndShippedSongsComeFromThePackage) {
    // A fetch is due only when the catalogue is ahead of the stored version: 3 against 4 asks for
    // one, 4 against 3 does not. For a shipped song the package takes the place of the fetch, so
    // the answer is false even with no stored version.
    const struct {
        const char* what;
        bool onDevice;
        int stored; // "v" + path; -1 = not stored (settings lost)
        int catalogue;
        bool shipped;
        bool answer;
        FILE_DATA_STATUS status;
        bool fromPackage; // the device copy now holds the package's bytes
    } cases[] = {
        {"same version", true, 3, 3, false, false, FILE_DATA_STATUS::READY, false},
        {"one newer in the catalogue", true, 3, 4, false, true, FILE_DATA_STATUS::NEED_UPDATE, false},
        {"newer on the device", true, 4, 3, false, false, FILE_DATA_STATUS::READY, false},
        {"not on the device", false, -1, 1, false, true, FILE_DATA_STATUS::NONE, false},
        {"shipped, not on the device", false, -1, 1, true, false, FILE_DATA_STATUS::READY, true},
        {"shipped, settings lost", true, -1, 1, true, false, FILE_DATA_STATUS::READY, true},
        {"shipped, same version", true, 1, 1, true, false, FILE_DATA_STATUS::READY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answers have to come from the stored version, the data folder and the package,
        // without help from a server.
        SongStore s("http://127.0.0.1:9/nothing-listens-here");
        const std::string song = c.shipped ? "ship.mp3" : "song.mp3";
        if (c.shipped) ShipSong(s, song);
        // The list names a different song in each case, so the shipped one has to be recognised by
        // its files in the package.
        s.files->alreadySongs = {"other.mp3"};
        if (c.onDevice) WriteText(s.box.data / song, "old copy");
        if (c.stored >= 0) CoreData::SetSongVersion(song, c.stored);
        s.Catalogue(R"({"path":")" + song + R"(","type":"OPEN","version":)" + std::to_string(c.catalogue) + "}");
        // This call does more than answer: it also sets the status and may copy the package's
        // files to the device, so the checks below depend on it having run.
        EXPECT_EQ(s.files->IsNewData(song), c.answer);
        EXPECT_EQ(s.files->currentFileStatus, c.status);
        const std::string now = ReadText(s.box.data / song);
        // Checked in both directions: a shipped song whose version is already stored must keep its
        // old copy and not be overwritten.
        EXPECT_EQ(now == FixtureSong(".mp3"), c.fromPackage);
        if (c.fromPackage) {
            EXPECT_EQ(ReadText(s.box.data / NoteFileName(song)), FixtureSong(".bin"));
            EXPECT_EQ(CoreData::GetSongVersion(song), c.catalogue) << "the copy stores its version";
        }
    }
}

std::string Fixture(const std::string& name) {
    return ReadText(std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name);
}

// Real MP3s (the audio is checked before it is saved); the note files are opaque bytes here.
const std::string kShort = Fixture("short.mp3"), kOffbeat = Fixture("offbeat.mp3"), kLong = Fixture("long.mp3");

// The server is declared before the store because the store's address is taken from it, and so it
// also outlives the store. Names left out of the table are part of the setup: noteless has no note
// file, and audioless has no audio and gets a 404.
struct Download {
    SongServer server{{
        {"/songs/good.mp3", kShort},
        {"/songs/good.bin", "GOOD-NOTES"},
        {"/songs/noteless.mp3", kOffbeat},
        {"/songs/audioless.bin", "ORPHAN-NOTES"},
        {"/songs/remote/name.mp3", kOffbeat},
        {"/songs/remote/name.bin", "RENAMED-NOTES"},
        {"/songs/big.mp3", kLong},
        {"/songs/cut.mp3", kShort.substr(0, kShort.size() / 2)}, // an honest length, half a file
        {"/songs/cut.bin", "CUT-NOTES"},
        {"/songs/page.mp3", "<html><body>Please log in to the hotel network</body></html>"},
    }};
    SongStore s{server.Url("/songs")};

    // Starts the song's download and steps until its audio request has ended.
    void Fetch(const std::string& song) {
        s.files->PrepareRemoteData(song);
        s.StepUntil([&] {
            const FILE_DATA_STATUS st = s.files->currentFileStatus;
            // A failed audio request leaves the status as it was, so without the error text as a
            // third way out the wait would not notice it.
            return st == FILE_DATA_STATUS::READY || st == FILE_DATA_STATUS::ERROR || !s.files->GetError().empty();
        });
        s.hb->StepFrames(2);
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        // Skips names that begin with prefs.sqlite, so the settings database and files named after
        // it do not count as song data.
        for (const auto& e : fs::directory_iterator(s.box.data))
            if (e.path().filename().string().rfind("prefs.sqlite", 0) != 0) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to make comparisons
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(DownloadMp3Data, SavesWhatArrivedAndNothingWhenTheAudioFails) {
    // Only the audio decides success. A missing note file is tolerated and leaves no file, while
    // missing, cut or foreign audio discards notes that did arrive.
    const struct {
        const char* song;
        const char* record; // catalogue members after the path
        std::string audio; // expected content on the device ("" = none)
        const char* notes;
        const char* requested; // the audio address asked for
        bool ok;
        const char* error; // part of GetError() when not ok
    } cases[] = {
        {"good.mp3", R"("version":2)", kShort, "GOOD-NOTES", "/songs/good.mp3", true, ""},
        {"noteless.mp3", R"("version":2)", kOffbeat, "", "/songs/noteless.mp3", true, ""},
        {"audioless.mp3", R"("version":2)", "", "", "/songs/audioless.mp3", false, "404"},
        {"renamed.mp3", R"("version":2,"pathServer":"remote/name.mp3")", kOffbeat, "RENAMED-NOTES", "/songs/remote/name.mp3",
         true, ""},
        {"cut.mp3", R"("version":2)", "", "", "/songs/cut.mp3", false, "is not whole: cut or damaged"},
        {"page.mp3", R"("version":2)", "", "", "/songs/page.mp3", false, "is not whole: not a playable MP3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        // A new server for each case starts the hit counts at zero.
        Download d;
        d.s.Catalogue(std::string(R"({"path":")") + c.song + R"(",)" + c.record + "}");
        d.Fetch(c.song);
        EXPECT_EQ(d.server.Hits(c.requested), 1);
        EXPECT_EQ(d.server.Hits(NoteFileName(c.requested)), 1) << "the note file is asked for first";
        // The device copy is named after the song's path even when pathServer gives another remote
        // name: renamed.mp3 is fetched from remote/name.mp3 but saved with renamed.bin beside it.
        const std::string bin = NoteFileName(c.song);
        // Compared as a plain condition so that a failure does not print whole MP3s.
        EXPECT_TRUE((fs::exists(d.s.box.data / c.song) ? ReadText(d.s.box.data / c.song) : "") == c.audio);
        EXPECT_EQ(fs::exists(d.s.box.data / bin) ? ReadText(d.s.box.data / bin) : "", c.notes);
        if (c.ok) {
            EXPECT_EQ(d.s.files->currentFileStatus, FILE_DATA_STATUS::READY);
            EXPECT_EQ(CoreData::GetSongVersion(c.song), 2);
            EXPECT_FLOAT_EQ(d.s.files->GetProgress(), 1.0f);
            EXPECT_TRUE(d.s.files->GetError().empty());
        } else {
            EXPECT_EQ(d.s.files->currentFileStatus, FILE_DATA_STATUS::NONE) << "left as it was";
            // With nothing stored the version reads as 0, still behind the catalogue's 2, so the
            // song remains due.
            EXPECT_EQ(CoreData::GetSongVersion(c.song), 0);
            EXPECT_NE(d.s.files->GetError().find(c.error), std::string::npos) << d.s.files->GetError();
            EXPECT_TRUE(d.DataFiles().empty()) << "a failed audio download writes nothing, not even the notes";
        }
    }
}

TEST(DownloadMp3Data, AnEarlierFailedSongDoesNotSpeakForTheNextOne) {
    Download d;
    d.s.Catalogue(R"({"path":"audioless.mp3"},{"path":"good.mp3"})");
    d.Fetch("audioless.mp3");
    ASSERT_FALSE(d.s.files->GetError().empty());
    // No frame is stepped after this call, so the checks below see that starting a song clears the
    // old error and progress at once.
    d.s.files->PrepareRemoteData("good.mp3");
    EXPECT_TRUE(d.s.files->GetError().empty()) << "while the next song's note file loads";
    EXPECT_FLOAT_EQ(d.s.files->GetProgress(), 0.0f);
    // Fetch prepares the same song a second time while its first load is under way, and it must
    // still end up ready.
    d.Fetch("good.mp3");
    EXPECT_EQ(d.s.files->currentFileStatus, FILE_DATA_STATUS::READY);
}

// A disk that fills up mid-write (the file size limit makes write() fail as ENOSPC would).
TEST(DownloadMp3Data, AFullDiskLeavesTheOldCopyAndNoHalfFile) {
    Download d;
    WriteText(d.s.box.data / "big.mp3", "OLD");
    // Version 1 on the device against 2 in the catalogue makes the update due.
    CoreData::SetSongVersion("big.mp3", 1);
    d.s.Catalogue(R"({"path":"big.mp3","version":2})");
    std::string pending;
    // Declared after pending and so destroyed before it, which removes the listener while the
    // string it writes to still exists.
    struct Listen {
        uint32_t id;
        ~Listen() { RemoteFilesData::OnSongFileError().RemoveListener(id); } // the event outlives the test
    } listen{RemoteFilesData::OnSongFileError().AddListener([&](const std::string& e) { pending = e; })};
    ASSERT_TRUE(d.s.files->IsNewData("big.mp3"));

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() returns an error the code can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. It holds for each file the process writes, so it is in force just for the fetch.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    d.Fetch("big.mp3");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    // Unlike a failed request, which leaves the status alone, audio that arrived but could not be
    // saved ends in ERROR.
    EXPECT_EQ(d.s.files->currentFileStatus, FILE_DATA_STATUS::ERROR);
    EXPECT_FALSE(pending.empty()) << "the fader is told why";
    EXPECT_EQ(d.s.fader->messageError, pending);
    EXPECT_EQ(d.DataFiles(), std::vector<std::string>{"big.mp3"}) << "no temporary file is left";
    EXPECT_EQ(ReadText(d.s.box.data / "big.mp3"), "OLD");
    // The version must not move ahead of the file: with 2 stored here, the old copy would pass for
    // the new one and never be replaced.
    EXPECT_EQ(CoreData::GetSongVersion("big.mp3"), 1);
    EXPECT_TRUE(d.s.files->IsNewData("big.mp3")) << "still to be fetched";
}

TEST(DataFolder, LeftoversOfCutWritesGoAndNothingElse) {
    test::Sandbox box;
    // The child exits at once and waitpid reaps it, which gives a process number whose writer is
    // certainly gone.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string mine = std::to_string(getpid());
    // A temporary name is the target name, then .tmp-, the writer's process number and a counter.
    // Names carrying this process's own number count as leftovers too.
    const std::vector<std::string> leftovers = {"a.mp3.tmp-" + std::to_string(gone) + "-3", "b.bin.tmp-" + mine + "-9"};
    // Process 1 is alive, so its file stays. The others do not fit the pattern: no suffix, a
    // process number that is not a number, nothing after the dash, digits mixed with a letter, and
    // no target name in front.
    const std::vector<std::string> kept = {"c.mp3.tmp-1-0", "d.mp3", "notes.tmp-x-1", "e.tmp-", "f.mp3.tmp-12a-1", ".tmp-5-5"};
    for (const auto& f : leftovers) WriteText(box.data / f, "half");
    for (const auto& f : kept) WriteText(box.data / f, "keep");
    EXPECT_EQ(FileSystem::DeleteLeftoverTempFiles(), 2);
    for (const auto& f : leftovers) EXPECT_FALSE(fs::exists(box.data / f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(fs::exists(box.data / f)) << f << ": not ours, or its writer lives";
}

// The scene fader on the way into a song.
struct Fade {
    SongServer server{{{"/songs/fresh.mp3", FixtureSong(".mp3")}, {"/songs/fresh.bin", FixtureSong(".bin")}}};
    SongStore s{server.Url("/songs")};
    // The counter is static and keeps messages from earlier tests, so only growth beyond this
    // starting value counts as a message of this one.
    int messages = Util::messagesShown;
    Fade() { s.files->alreadySongs = {"minuet.mp3"}; } // a package that ships another song

    // Steps until the play scene is up or a message is shown; true when the scene opened.
    bool Open(const std::string& song) {
        s.fader->FadeTo("Theme0", song);
        s.StepUntil([&] { return s.Opened() || Util::messagesShown > messages; });
        return s.Opened();
    }
    bool Failed() const {
        return Util::messagesShown > messages && Util::lastMessage == LocalizationManager::Text("DOWNLOAD_FAILED");
    }
};

TEST(SceneFaderSongFiles, ADownloadThatFailsPlaysTheOlderCopy) {
    Fade f;
    // The server of this fixture does not hold old.mp3, so the update is bound to fail and the
    // copy written here is all there is to play.
    WriteText(f.s.box.data / "old.mp3", FixtureSong(".mp3"));
    CoreData::SetSongVersion("old.mp3", 1);
    f.s.Catalogue(R"({"path":"old.mp3","version":2})");
    EXPECT_TRUE(f.Open("old.mp3")) << Util::lastMessage;
    // One hit proves that the old copy was a fallback after a real attempt and not simply taken as
    // current.
    EXPECT_EQ(f.server.Hits("/songs/old.mp3"), 1) << "the newer version was asked for";
    EXPECT_EQ(ReadText(f.s.box.data / "old.mp3"), FixtureSong(".mp3"));
}

TEST(SceneFaderSongFiles, ADownloadThatCannotBeSavedFailsInsteadOfWaiting) {
    Fade f;
    fs::create_directories(f.s.box.data / "fresh.mp3"); // in the way of the file
    f.s.Catalogue(R"({"path":"fresh.mp3","version":1})");
    EXPECT_FALSE(f.Open("fresh.mp3"));
    EXPECT_TRUE(f.Failed()) << "ended within the wait, with the message";
    EXPECT_NE(f.s.fader->messageError.find("folder"), std::string::npos) << f.s.fader->messageError;
    // The fade has to end along with the message and not stay in the middle of its animation.
    EXPECT_FALSE(f.s.fader->isAnimated);
}

TEST(SceneFaderSongFiles, ShippedSongsOpenFromThePackageWhateverTheSettingsSay) {
    const struct {
        const char* what;
        bool oldCopy; // an older copy on the device, its stored version lost
        bool unwritable; // the data folder cannot take the copy
    } cases[] = {{"settings lost", true, false}, {"fresh install", false, false}, {"copy cannot be saved", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fade f;
        ShipSong(f.s, "ship.mp3");
        f.s.files->alreadySongs = {"ship.mp3"};
        if (c.oldCopy) WriteText(f.s.box.data / "ship.mp3", "OLD");
        // A folder under the song's name keeps a file from being written there, as in the failed
        // save above, but here the package can still serve the song.
        if (c.unwritable) fs::create_directories(f.s.box.data / "ship.mp3");
        f.s.Catalogue(R"({"path":"ship.mp3","version":1,"type":"OPEN"})");
        EXPECT_TRUE(f.Open("ship.mp3")) << Util::lastMessage;
        EXPECT_EQ(f.server.TotalHits(), 0) << "the remote store is never asked";
        // Reads which file the player was given; with no player the text is empty and matches
        // neither expected path.
        const std::string played = SuperpoweredSDK::instance ? SuperpoweredSDK::instance->_path : "";
        if (c.unwritable) {
            EXPECT_EQ(played, (f.s.box.root / "package/ship.mp3").string());
            // Audio and notes both have to come from the package when the copy fails.
            EXPECT_EQ(RemoteFilesData::SongNotePath("ship.mp3"), (f.s.box.root / "package/ship.bin").string());
        } else {
            EXPECT_EQ(played, (f.s.box.data / "ship.mp3").string());
            EXPECT_EQ(ReadText(f.s.box.data / "ship.mp3"), FixtureSong(".mp3"));
            // The version is stored with the copy, so a lost setting is repaired by opening the
            // song.
            EXPECT_EQ(CoreData::GetSongVersion("ship.mp3"), 1);
        }
    }
}

} // namespace
} // namespace pj
