// Real MIDI files written by others (the openttd-openmsx package), checked file by file against
// figures an independent reader gave (fixtures/openmsx_reference.tsv, made with mido by
// tools/midi_reference/make_openmsx_table.py): layout, per-track events and note-ons, tempo
// events, lengths, and the notes of every difficulty, or the failure where a note-off has no
// note-on.
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "content/binary_content_file.h"
#include "content/content_note_generator.h"
#include "content/note_generation.h"
#include "tests/content/midi_fixture.h"
#include "tools/notebin/content_encryptor.h"

namespace {

using namespace pj_content_test;
using namespace com::Brindle::Data;
using namespace com::Brindle::Synth::BinaryContent;
using Channel = BinaryContentHelper::MidiChannelEvent;
using Meta = BinaryContentHelper::MidiMetaEvent;

// The tests that read these files skip themselves when the folder yields no .mid files, so a
// machine without the package does not fail.
constexpr const char* kDir = "/usr/share/games/openttd/baseset/openmsx";

// Passing an error_code makes a missing folder give an empty range instead of throwing, so callers
// get an empty list and can skip. The sort matters because directory iteration order is
// unspecified, while the coverage test compares names in table order.
std::vector<std::filesystem::path> RealMidiFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kDir, ec)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One row of the reference table; column names as in its header line.
using Row = std::map<std::string, std::string>;

// The first line that is neither blank nor a # line supplies the column names, and each later one
// becomes a row keyed by them. If the table cannot be opened the result is empty, and the coverage
// test then fails on its comparison.
std::vector<Row> ReferenceTable() {
    std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/tests/content/fixtures/openmsx_reference.tsv");
    std::vector<std::string> names;
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(cell);
        if (names.empty()) {
            names = cells;
            continue;
        }
        Row row;
        // Cells beyond the header are dropped. A row that is too short simply lacks its last
        // columns, so row.at on one of them throws.
        for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) row[names[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Writes the values in the form of the table's list cells: 3, 0, 12 becomes "3,0,12", and an empty
// list becomes an empty string.
std::string Join(const std::vector<std::size_t>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// Indexed by the numeric value of Difficulty, so the order must follow the enum and there must be
// an entry for each value below NUM_TYPE.
const char* kNoteColumns[] = {"notes_super_easy", "notes_easy", "notes_normal", "notes_advanced", "notes_super_hard"};

TEST(RealMidiTest, TableCoversEveryPackagedFile) {
    const auto files = RealMidiFiles();
    if (files.empty()) GTEST_SKIP() << "no MIDI files in " << kDir << " (scripts/install-deps.sh installs them)";
    std::vector<std::string> listed, present;
    for (const Row& row : ReferenceTable()) listed.push_back(row.at("file"));
    for (const auto& f : files) present.push_back(f.filename().string());
    // Comparing whole vectors checks order as well as membership, so the table rows must be sorted
    // by file name.
    EXPECT_EQ(listed, present) << "regenerate the table with tools/midi_reference/make_openmsx_table.py";
    // The comparison above would still pass if the package and the table changed together; the
    // fixed count catches that.
    EXPECT_EQ(listed.size(), 31u);
}

TEST(RealMidiTest, ReaderAgreesWithTheReferenceFileByFile) {
    if (RealMidiFiles().empty()) GTEST_SKIP() << "no MIDI files in " << kDir;
    for (const Row& row : ReferenceTable()) {
        SCOPED_TRACE(row.at("file"));
        const auto bytes = ReadAll(std::filesystem::path(kDir) / row.at("file"));
        BinaryContentFile file(bytes);
        EXPECT_EQ(int(file.MidiHeader().MidiFormat), std::stoi(row.at("format")));
        EXPECT_EQ(file.MidiHeader().TimeFormat, BinaryContentHelper::MidiTimeFormat::TicksPerBeat);
        EXPECT_EQ(file.MidiHeader().deltaTicksPerQuarterNote, std::stoi(row.at("division")));
        // The per-track figures mean nothing if the track count differs. A failed ASSERT leaves
        // the whole test, so the remaining files are not checked either.
        ASSERT_EQ(file.tracks.size(), std::stoul(row.at("tracks")));

        std::vector<std::size_t> events, noteOns;
        // The length of a file is that of its longest track, not a sum: tracks of 100 and 250
        // ticks give 250.
        std::uint64_t longest = 0;
        for (const auto& t : file.tracks) {
            events.push_back(t.midiEvents.size());
            noteOns.push_back(t.notesPlayed);
            longest = std::max(longest, t.totalTime);
        }
        EXPECT_EQ(Join(events), row.at("events_per_track"));
        EXPECT_EQ(Join(noteOns), row.at("note_ons_per_track"));
        EXPECT_EQ(longest, std::stoull(row.at("length_ticks")));
        EXPECT_EQ(file.getAllMidiEventsofType(Channel::None, Meta::Tempo, true).size(), std::stoul(row.at("tempo_events")));

        // The merge keeps every event and ends where the longest track ends.
        BinaryContentTrack* merged = file.CombinedTrack();
        // A merged track exists exactly when there is more than one track; a single-track file
        // must give null, hence the check before the pointer is used.
        ASSERT_EQ(merged != nullptr, file.tracks.size() > 1);
        if (merged) {
            std::size_t all = 0;
            for (std::size_t n : events) all += n;
            EXPECT_EQ(merged->midiEvents.size(), all);
            EXPECT_EQ(merged->totalTime, longest);
        }
    }
}

TEST(RealMidiTest, GenerationAgreesWithTheReferenceFileByFile) {
    if (RealMidiFiles().empty()) GTEST_SKIP() << "no MIDI files in " << kDir;
    for (const Row& row : ReferenceTable()) {
        SCOPED_TRACE(row.at("file"));
        const std::any source(ReadAll(std::filesystem::path(kDir) / row.at("file")));
        for (int d = 0; d < int(Difficulty::NUM_TYPE); ++d) {
            SCOPED_TRACE(kNoteColumns[d]);
            std::vector<NoteData> notes;
            // Counts callback calls, which tells a callback that never came from one that
            // delivered an empty list.
            int completed = 0;
            auto run = [&] {
                ContentNoteGenerator().GenerateNotes(
                    source, Difficulty(d), nullptr,
                    [&](const std::vector<NoteData>& n) {
                        notes = n;
                        ++completed;
                    },
                    [](const std::string& e) { ADD_FAILURE() << "error callback: " << e; });
            };
            // This must come before the count is parsed, since std::stoul throws on "fail".
            if (row.at(kNoteColumns[d]) == "fail") {
                // A note-off without its note-on stops generation: the caller gets the failure, no list.
                EXPECT_THROW(run(), std::out_of_range);
                EXPECT_EQ(completed, 0);
                continue;
            }
            ASSERT_NO_THROW(run());
            ASSERT_EQ(completed, 1);
            ASSERT_EQ(notes.size(), std::stoul(row.at(kNoteColumns[d])));
            for (std::size_t i = 0; i < notes.size(); ++i) {
                EXPECT_EQ(notes[i].noteOrder, int(i));
                // The generator keeps a note by its nodeID, so mapping the nodeID back must give
                // the difficulty that was asked for.
                EXPECT_EQ(ContentNoteGenerator::GetSuitableDifficulty(std::uint8_t(notes[i].nodeID)), Difficulty(d));
                EXPECT_EQ(notes[i].type, notes[i].duration > 0 ? NoteDataType::Multi : NoteDataType::Single);
            }
            // The table holds the hold, order and time columns for Easy alone.
            if (Difficulty(d) != Difficulty::Easy) continue;
            // The list the game plays: holds, order (by note-off) and exact single-precision times.
            std::size_t holds = 0;
            std::uint64_t order = 0;
            for (std::size_t i = 0; i < notes.size(); ++i) {
                holds += notes[i].type == NoteDataType::Multi;
                // Weighting each nodeID by its one-based position makes the sum depend on order:
                // 60 then 62 gives 60 + 124 = 184, while 62 then 60 gives 182. Reducing at each
                // step gives the same result as reducing once at the end.
                order = (order + (i + 1) * std::uint64_t(notes[i].nodeID)) % (std::uint64_t{1} << 32);
            }
            EXPECT_EQ(holds, std::stoul(row.at("easy_holds")));
            EXPECT_EQ(order, std::stoull(row.at("easy_order_sum")));
            if (!notes.empty()) {
                // strtof rounds the decimal text straight to single precision, which is what
                // allows an exact comparison here.
                EXPECT_EQ(notes.front().timeAppear, std::strtof(row.at("easy_first_time").c_str(), nullptr));
                EXPECT_EQ(notes.back().timeAppear, std::strtof(row.at("easy_last_time").c_str(), nullptr));
            }
        }
    }
}

// The same bytes go once directly to the generator and once encrypted through LoadFileContent;
// both routes must give equally many notes at identical times.
TEST(RealMidiTest, EncryptedFileGivesTheSameNotes) {
    const auto files = RealMidiFiles();
    if (files.empty()) GTEST_SKIP() << "no MIDI files in " << kDir;
    const auto bytes = ReadAll(files.front());
    std::vector<NoteData> plain, viaFile;
    ContentNoteGenerator().GenerateNotes(
        std::any(bytes), Difficulty::Easy, nullptr, [&](const std::vector<NoteData>& n) { plain = n; }, nullptr);
    NoteGeneration::LoadFileContent(
        com::Brindle::Content::ContentEncryptor::EnCryptContentFile(bytes), Difficulty::Easy,
        [&](const std::vector<NoteData>& n) { viaFile = n; }, nullptr);
    // Stops here on a mismatch, because the loop below indexes both lists by the length of the
    // first.
    ASSERT_EQ(plain.size(), viaFile.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].timeAppear, viaFile[i].timeAppear);
}

} // namespace
