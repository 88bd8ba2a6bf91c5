// Real MIDI files written by others (the openttd-openmsx package): each loads or fails with
// "Midi Failed to Load!", and generation either gives notes or fails cleanly, never crashing.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>

#include "content/binary_content_file.h"
#include "content/content_note_generator.h"
#include "content/note_generation.h"
#include "tests/content/midi_fixture.h"
#include "tools/notebin/content_encryptor.h"

namespace {

using namespace pj_content_test;
using namespace com::Brindle::Data;
using namespace com::Brindle::Synth::BinaryContent;

constexpr const char* kDir = "/usr/share/games/openttd/baseset/openmsx";

std::vector<std::filesystem::path> RealMidiFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kDir, ec)) {
    if (entry.path().extension() == ".mid") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(RealMidiTest, EveryFileLoadsOrFailsCleanly) {
  const auto files = RealMidiFiles();
  if (files.empty()) GTEST_SKIP() << "no MIDI files in " << kDir << " (scripts/install-deps.sh installs them)";
  int loaded = 0;
  for (const auto& path : files) {
    const auto bytes = ReadAll(path);
    try {
      BinaryContentFile file(bytes);
      ++loaded;
      EXPECT_EQ(file.tracks.size() > 1, file.CombinedTrack() != nullptr) << path;
      if (auto* merged = file.CombinedTrack()) {
        std::size_t count = 0;
        for (const auto& t : file.tracks) count += t.midiEvents.size();
        EXPECT_EQ(merged->midiEvents.size(), count) << path;
        std::uint64_t maxLength = 0;
        for (const auto& t : file.tracks) maxLength = std::max(maxLength, t.totalTime);
        EXPECT_EQ(merged->totalTime, maxLength) << path;
      }
    } catch (const MidiLoadError& e) {
      EXPECT_STREQ(e.what(), "Midi Failed to Load!") << path;
    }
  }
  EXPECT_GT(loaded, 0);
}

TEST(RealMidiTest, GenerationGivesNotesOrFailsCleanly) {
  const auto files = RealMidiFiles();
  if (files.empty()) GTEST_SKIP() << "no MIDI files in " << kDir;
  std::size_t totalNotes = 0;
  for (const auto& path : files) {
    const auto bytes = ReadAll(path);
    const std::any source(bytes);
    for (int d = 0; d < int(Difficulty::NUM_TYPE); ++d) {
      std::vector<NoteData> notes;
      try {
        ContentNoteGenerator().GenerateNotes(source, Difficulty(d), nullptr,
                                             [&](const std::vector<NoteData>& n) { notes = n; }, nullptr);
      } catch (const std::exception&) {
        // A note-off without its note-on stops generation; that is a reported failure, not a crash.
        continue;
      }
      for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].noteOrder, int(i));
        EXPECT_GE(notes[i].timeAppear, 0.0f);
        EXPECT_GE(notes[i].duration, 0.0f);
        EXPECT_EQ(ContentNoteGenerator::GetSuitableDifficulty(std::uint8_t(notes[i].nodeID)), Difficulty(d));
      }
      totalNotes += notes.size();
    }
  }
  EXPECT_GT(totalNotes, 0u);
}

TEST(RealMidiTest, EncryptedFileGivesTheSameNotes) {
  const auto files = RealMidiFiles();
  if (files.empty()) GTEST_SKIP() << "no MIDI files in " << kDir;
  const auto bytes = ReadAll(files.front());
  std::vector<NoteData> plain, viaFile;
  ContentNoteGenerator().GenerateNotes(std::any(bytes), Difficulty::Easy, nullptr,
                                       [&](const std::vector<NoteData>& n) { plain = n; }, nullptr);
  NoteGeneration::LoadFileContent(com::Brindle::Content::ContentEncryptor::EnCryptContentFile(bytes), Difficulty::Easy,
                                  [&](const std::vector<NoteData>& n) { viaFile = n; }, nullptr);
  ASSERT_EQ(plain.size(), viaFile.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].timeAppear, viaFile[i].timeAppear);
}

}  // namespace
