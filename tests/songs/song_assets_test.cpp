// The shipped song files: both catalogues, the files they name, and the note files read through
// the game's own note generation. Timing against the audio is in chart_timing_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "content/content_note_generator.h"
#include "tests/songs/song_fixture.h"

namespace songtest {
namespace {

using com::Brindle::Data::ContentNoteGenerator;
using com::Brindle::Data::Difficulty;

// A malformed catalogue makes parse throw, so the calling test fails there, before it compares
// anything.
nlohmann::json ParseFile(const std::string& rel) {
    auto bytes = ReadFile(RepoPath(rel));
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

TEST(SongCatalogue, RemoteAndBuiltInCataloguesAreTheSameArrayOfFullRecords) {
    const auto remote = ParseFile("assets/remote/songconfig.json");
    const auto builtIn = ParseFile("assets/package/Sound/songconfig.txt");
    ASSERT_TRUE(remote.is_array());
    // The comparison is by parsed value: spacing and key order may differ between the two files,
    // but the order of the songs may not.
    EXPECT_EQ(remote, builtIn) << "the built-in fallback must match the default remote store";
    ASSERT_GE(remote.size(), 6u);
    const std::set<std::string> types{"VIDEO", "OPEN", "LOCK", "PUSH", "HIDE"};
    std::set<std::string> paths, seenTypes;
    std::set<int> themes;
    for (const auto& o : remote) {
        SCOPED_TRACE(o.dump());
        // at() throws on a missing key, which ends the whole test at that record; a key of the
        // wrong type only adds a failure and the loop goes on.
        for (const char* key : {"path", "pathServer", "name", "type", "tags"}) EXPECT_TRUE(o.at(key).is_string()) << key;
        for (const char* key : {"bmp", "startTime"}) EXPECT_TRUE(o.at(key).is_number()) << key;
        for (const char* key : {"diamonds", "version", "theme"}) EXPECT_TRUE(o.at(key).is_number_integer()) << key;
        const std::string path = o.at("path");
        EXPECT_TRUE(path.ends_with(".mp3"));
        EXPECT_TRUE(paths.insert(path).second) << "duplicate path";
        const std::string type = o.at("type");
        EXPECT_TRUE(types.count(type)) << type;
        seenTypes.insert(type);
        // Comparing the two conditions checks both directions: a LOCK song priced 0 fails, and so
        // does an OPEN song priced 10.
        EXPECT_EQ(o.at("diamonds").get<int>() > 0, type == "LOCK") << "only LOCK songs carry a price";
        EXPECT_GE(o.at("version").get<int>(), 1);
        const int theme = o.at("theme");
        EXPECT_TRUE(theme >= 0 && theme <= 7);
        themes.insert(theme);
        EXPECT_GT(o.at("bmp").get<double>(), 50.0);
        // At a bmp of 120 a beat lasts 60 / 120 = 0.5 s, so startTime must be above 0.5.
        EXPECT_GT(o.at("startTime").get<double>(), 60.0 / o.at("bmp").get<double>())
            << "tempo mode starts the music one beat before startTime";
    }
    EXPECT_EQ(remote.front().at("type"), "OPEN") << "the first song is the default current song";
    // PUSH is accepted as a type above but need not occur; these four must each appear at least
    // once.
    for (const char* t : {"OPEN", "LOCK", "VIDEO", "HIDE"}) EXPECT_TRUE(seenTypes.count(t)) << t;
    EXPECT_GE(themes.size(), 5u) << "themes should be spread over 0-7";
}

// Works in two directions: the first loop goes from the catalogue to the files and collects the
// paths in `named`, then the folder scan goes from the files back to `named`. A failed ASSERT in
// the loop returns before the scan, which would otherwise report songs not yet collected as
// strays.
TEST(SongCatalogue, EveryCatalogueSongHasItsAudioAndNoteFileAndNoStrayFilesExist) {
    std::set<std::string> named;
    int inPackage = 0;
    for (const auto& s : Catalogue()) {
        SCOPED_TRACE(s.path);
        const std::string mp3 = FindSongFile(s.path);
        const std::string bin = FindSongFile(NoteFileName(s.path));
        ASSERT_FALSE(mp3.empty());
        ASSERT_FALSE(bin.empty());
        EXPECT_EQ(mp3.substr(0, mp3.rfind('/')), bin.substr(0, bin.rfind('/'))) << "audio and notes sit together";
        if (mp3.find("/assets/package/") != std::string::npos) {
            ++inPackage;
            EXPECT_EQ(s.type, "OPEN") << "a song shipped in the app is playable at once";
        }
        const auto head = ReadFile(mp3);
        ASSERT_GE(head.size(), 4u);
        // Either an ID3 tag or an MPEG frame sync, which is eleven set bits: all of the first byte
        // and the top three of the second. For example FF FB passes, since FB & E0 is E0. The size
        // check above keeps the indexing in range.
        EXPECT_TRUE((head[0] == 'I' && head[1] == 'D' && head[2] == '3') || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
            << "not an MPEG audio file";
        EXPECT_EQ(ReadFile(bin).size() % 16, 0u) << "note files are whole AES blocks";
        named.insert(s.path);
    }
    EXPECT_TRUE(inPackage >= 1 && inPackage <= 2);
    for (const char* folder : {"assets/package", "assets/remote", "assets/remote/Preview"}) {
        // directory_iterator does not enter subfolders, so Preview has to be listed on its own.
        for (const auto& entry : std::filesystem::directory_iterator(RepoPath(folder))) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".mp3") && !name.ends_with(".bin")) continue;
            // Both extensions are four characters long, so "a.mp3" and "a.bin" both look up
            // "a.mp3".
            EXPECT_TRUE(named.count(name.substr(0, name.size() - 4) + ".mp3")) << folder << "/" << name << " is in no catalogue";
        }
    }
}

// The parameter is a song's catalogue path; the test looks its record up again by that path.
class SongNotes : public ::testing::TestWithParam<std::string> {};

TEST(SongAudio, EverySongAndPreviewDecodesWithoutClipping) {
    for (const auto& s : Catalogue()) {
        SCOPED_TRACE(s.path);
        const std::string preview = RepoPath("assets/remote/Preview/" + s.path);
        ASSERT_TRUE(FileExists(preview)) << "the song list streams Preview/ + path";
        const DecodedSong& p = Decoded(preview);
        EXPECT_EQ(p.rate, 44100);
        EXPECT_GT(p.musicLength, 15.0f);
        EXPECT_LT(p.musicLength, 25.0f);
        // `p` is still read after this second call, so Decoded must keep earlier results in place.
        const DecodedSong& full = Decoded(FindSongFile(s.path));
        EXPECT_EQ(full.rate, 44100);
        EXPECT_GT(full.musicLength, 90.0f);
        EXPECT_LT(full.musicLength, 190.0f);
        for (const DecodedSong* d : {&p, &full}) {
            EXPECT_LT(d->peak, 0.999f) << "decoded audio clips";
            EXPECT_GT(d->peak, 0.25f) << "rendered far too quietly";
        }
    }
}

TEST_P(SongNotes, EveryDifficultyHasNotesInItsRangeAndEasierIsSparser) {
    const auto& songs = Catalogue();
    auto it = std::find_if(songs.begin(), songs.end(), [&](const CatalogueSong& s) { return s.path == GetParam(); });
    ASSERT_NE(it, songs.end());
    const std::string bin = FindSongFile(NoteFileName(it->path));
    ASSERT_FALSE(bin.empty());
    const float beat = 60.0f / it->bmp;
    size_t previousCount = 0;
    // Relies on the enum running from easiest to hardest with NUM_TYPE last. The count must rise
    // strictly, so two difficulties with equally many notes fail.
    for (int d = 0; d < static_cast<int>(Difficulty::NUM_TYPE); ++d) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        const auto notes = LoadNotes(bin, static_cast<Difficulty>(d));
        ASSERT_FALSE(notes.empty());
        EXPECT_GT(notes.size(), previousCount) << "each harder difficulty has more notes";
        previousCount = notes.size();
        for (size_t i = 0; i < notes.size(); ++i) {
            // The range tables are indexed by difficulty, so their order must follow the enum's.
            EXPECT_GE(notes[i].nodeID, ContentNoteGenerator::lowestNotes[d]);
            EXPECT_LE(notes[i].nodeID, ContentNoteGenerator::highestNotes[d]);
            if (i > 0) {
                // Equal times are allowed, so notes may sound together where the spacing check
                // below does not apply.
                EXPECT_GE(notes[i].timeAppear, notes[i - 1].timeAppear) << "notes come in time order";
            }
        }
        if (d <= static_cast<int>(Difficulty::Normal)) {
            // At least a whole beat apart: the track builder's thinning (0.6 beat) never removes one.
            for (size_t i = 1; i < notes.size(); ++i) {
                // The 2 ms slack absorbs rounding in the stored times. At a bmp of 120 the gap
                // must reach 0.498 s, well above the 0.3 s that 0.6 beat comes to.
                EXPECT_GE(notes[i].timeAppear - notes[i - 1].timeAppear, beat - 0.002f) << "note " << i;
            }
        }
    }
}

// Called while gtest registers the tests, before any test body runs, so a song added to the
// catalogue gets its own SongNotes test with no change here.
std::vector<std::string> SongPaths() {
    std::vector<std::string> out;
    try {
        for (const auto& s : Catalogue()) out.push_back(s.path);
    } catch (const std::exception&) {
        out.push_back("catalogue-unreadable.mp3"); // the catalogue tests report why
    }
    return out;
}

// Cuts at the first dot because gtest allows only letters, digits and underscores in a test name:
// "a.mp3" becomes "a". Names must also be unique, so two paths may not share the part before their
// first dot.
std::string ParamName(const ::testing::TestParamInfo<std::string>& info) { return info.param.substr(0, info.param.find('.')); }

INSTANTIATE_TEST_SUITE_P(Catalogue, SongNotes, ::testing::ValuesIn(SongPaths()), ParamName);

} // namespace
} // namespace songtest
