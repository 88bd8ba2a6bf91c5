// The charts land on the music: decode each song's MP3 as the game does (libmpg123, gapless),
// find the note attacks, and follow the track builder's timing for the Easy notes. The ball
// lands on tile s when the music is at note[s] - one beat, so every such time must be an attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/songs/song_fixture.h"
#include "tools/songbuilder/onset_detector.h"

namespace songtest {
namespace {

using com::Brindle::Data::Difficulty;
using songbuilder::SignedDistanceToNearest;

constexpr double kTolerance = 0.010;

struct Song {
  CatalogueSong entry;
  const DecodedSong* audio = nullptr;
  PreparedTrack track;
};

class ChartTiming : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const auto& songs = Catalogue();
    auto it = std::find_if(songs.begin(), songs.end(), [&](const CatalogueSong& s) { return s.path == GetParam(); });
    ASSERT_NE(it, songs.end());
    song_.entry = *it;
    const std::string mp3 = FindSongFile(it->path);
    const std::string bin = FindSongFile(NoteFileName(it->path));
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(bin.empty());
    song_.audio = &DecodedWithOnsets(mp3);
    song_.track = PrepareTrack(LoadNotes(bin, Difficulty::Easy), it->bmp, song_.audio->musicLength);
    ASSERT_GE(song_.track.times.size(), 3u);
  }

  float Beat() const { return 60.0f / song_.entry.bmp; }

  // Landings of the first lap: the ball starts on tile 0, so tiles 1.. are landed on.
  std::vector<double> FirstLapLandings() const {
    std::vector<double> out;
    for (size_t s = 1; s < song_.track.times.size(); ++s) out.push_back(song_.track.times[s] - Beat());
    return out;
  }

  // Share of the times that have an attack within the tolerance, and the errors of those.
  double HitShare(const std::vector<double>& times, std::vector<double>* errors = nullptr) const {
    int hits = 0;
    for (double t : times) {
      double d = std::abs(SignedDistanceToNearest(song_.audio->onsets, t));
      if (errors) errors->push_back(d);
      if (d <= kTolerance) ++hits;
    }
    return times.empty() ? 0.0 : static_cast<double>(hits) / times.size();
  }

  Song song_;
};

TEST_P(ChartTiming, TrackBuilderKeepsEveryEasyNoteAddsALeadInAndNoFiller) {
  EXPECT_EQ(song_.track.removed, 0) << "Easy notes closer than 0.6 beat would be thinned";
  EXPECT_TRUE(song_.track.leadIn) << "without a lead-in the first note is the start tile";
  EXPECT_EQ(song_.track.fillers, 0) << "filler notes would land where the music has no attack";
  EXPECT_GE(song_.track.delayTime, 0.0f) << "the music would start before its beginning";
  EXPECT_NEAR(song_.track.firstJumpTime / Beat(), std::round(song_.track.firstJumpTime / Beat()), 0.01)
      << "a first gap of whole beats keeps the endless laps on the beat";
}

TEST_P(ChartTiming, EveryFirstLapLandingIsOnAnAttack) {
  const auto landings = FirstLapLandings();
  std::vector<double> errors;
  HitShare(landings, &errors);
  for (size_t i = 0; i < landings.size(); ++i) {
    EXPECT_LE(errors[i], kTolerance) << "landing on tile " << i + 1 << " at " << landings[i] << " s";
  }
  std::vector<double> sorted = errors;
  std::sort(sorted.begin(), sorted.end());
  std::printf("[ timing   ] %s: %zu landings, attack distance median %.2f ms, max %.2f ms\n",
              song_.entry.path.c_str(), sorted.size(), 1000 * sorted[sorted.size() / 2], 1000 * sorted.back());
  // The first landing is the song's first attack and the last one its final chord: a chart
  // shifted by a whole beat would still meet attacks elsewhere, but it would leave an attack
  // before its first or after its last landing. (A held chord may ring with a late second
  // peak, so only a half beat counts.)
  ASSERT_FALSE(song_.audio->onsets.empty());
  const double halfBeat = 0.5 * Beat();
  EXPECT_GT(song_.audio->onsets.front(), landings.front() - halfBeat) << "an attack before the first landing";
  EXPECT_LT(song_.audio->onsets.back(), landings.back() + halfBeat) << "an attack after the last landing";
}

TEST_P(ChartTiming, LandingsMovedOffTheBeatMostlyMissSoTheDetectorIsNotLenient) {
  const auto landings = FirstLapLandings();
  for (double shift : {-0.040, 0.040}) {
    std::vector<double> moved;
    for (double t : landings) moved.push_back(t + shift);
    EXPECT_LT(HitShare(moved), 0.2) << "shift " << shift;
  }
}

TEST_P(ChartTiming, TempoModeFromStartTimeLandsOnEveryBeat) {
  // Without a note file the music starts at startTime - one beat and the ball hops every beat.
  const double last = FirstLapLandings().back();
  std::vector<double> beats;
  for (int k = 0;; ++k) {
    double t = song_.entry.startTime + k * static_cast<double>(Beat());
    if (t > last + 0.001) break;
    beats.push_back(t);
  }
  ASSERT_GT(beats.size(), 20u);
  EXPECT_EQ(HitShare(beats), 1.0);
}

TEST_P(ChartTiming, EndlessLapLandsOnTheBeatWhileTheMusicPlays) {
  // The wrap restarts the music at delayTime and hops firstJumpTime onto tile 0 of the next lap,
  // so lap-2 landing k is at note[k] - beat + firstJumpTime of music time.
  const auto& t = song_.track;
  const double lastAttack = song_.audio->onsets.back();
  std::vector<double> lap2;
  for (size_t k = 0; k < t.times.size(); ++k) {
    double at = t.times[k] - Beat() + t.firstJumpTime;
    if (at <= lastAttack + 0.001) lap2.push_back(at);
  }
  ASSERT_GT(lap2.size(), t.times.size() / 2);
  EXPECT_EQ(HitShare(lap2), 1.0);
}

std::vector<std::string> SongPaths() {
  std::vector<std::string> out;
  try {
    for (const auto& s : Catalogue()) out.push_back(s.path);
  } catch (const std::exception&) {
    out.push_back("catalogue-unreadable.mp3");
  }
  return out;
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param.substr(0, info.param.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ChartTiming, ::testing::ValuesIn(SongPaths()), ParamName);

}  // namespace
}  // namespace songtest
