// The charts land on the music: decode each song's MP3 as the game does (libmpg123, gapless),
// find the note attacks, and follow the track builder's timing for the Easy notes. The ball
// lands on tile s when the music is at note[s] - one beat, so every such time must be an attack.
// The endless laps are checked in the game itself: the bot plays a lap and the next one
// headless, and every landing's music time must be an attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/block.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"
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
    std::printf("[ timing   ] %s: %zu landings, attack distance median %.2f ms, max %.2f ms\n", song_.entry.path.c_str(),
                sorted.size(), 1000 * sorted[sorted.size() / 2], 1000 * sorted.back());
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

// Plays `song` (a fixture of tests/gameplay/fixtures, or a built-in song copied there by the
// caller) headless with the bot for one lap and most of the next, and returns the music time
// of every landing with the lap it belongs to and whether its tile stands for a real note.
struct Landing {
    int lap = 0;
    bool realNote = true;
    double music = 0;
};

std::vector<Landing> PlayTwoLaps(const std::string& song, float fixLatency, int* lapTiles) {
    pj::test::Game g(song);
    if (fixLatency != 0) pj::RemoteConfig::instance().SetValues({{"FixLatency_Superpowered", std::to_string(fixLatency)}});
    std::vector<Landing> out;
    if (!g.hb->StepUntil(
            [] {
                return pj::GameController::controller && pj::Spawner::Intance && pj::BallController::instance &&
                       pj::UIController::ui;
            },
            20))
        return out;
    pj::Spawner* sp = pj::Spawner::Intance;
    const int n = static_cast<int>(sp->noteDatas.size());
    *lapTiles = n;
    g.bot->stopAfterLandings = 2 * n - 2;
    pj::BallController::instance->onLanded = [&](const pj::Block& b, bool, float, float, double music) {
        out.push_back({b.index >= n ? 1 : 0, sp->noteDatas[b.index % n].nodeID != -1, music});
    };
    const double songSeconds = sp->noteDatas.back().timeAppear + 5;
    g.hb->StepUntil(
        [] {
            return pj::GameController::controller->game != pj::GameStatus::LIVE && pj::UIController::ui->gameover->IsActiveSelf();
        },
        2.5 * songSeconds);
    pj::BallController::instance->onLanded = nullptr;
    return out;
}

class EndlessLapTiming : public ::testing::TestWithParam<float> {};

TEST_P(EndlessLapTiming, AFirstGapOffTheBeatStillLandsTheEndlessLapOnItsAttacks) {
    // The fixture's first gap is a beat and a half and its clicks sound where the ball should
    // land, so a lap whose music restarts at the wrong time lands between the clicks. The
    // latency setting starts the music that much further in (or, below zero, earlier), in the
    // endless restart too: -0.2 s asks for a restart before the song's beginning.
    const float fixLatency = GetParam();
    const std::string mp3 = std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/offbeat.mp3";
    const DecodedSong& audio = DecodedWithOnsets(mp3);
    int lapTiles = 0;
    const std::vector<Landing> landings = PlayTwoLaps("offbeat", fixLatency, &lapTiles);
    ASSERT_GT(lapTiles, 20);
    int checked[2] = {0, 0};
    for (size_t i = 0; i < landings.size(); ++i) {
        const Landing& l = landings[i];
        if (!l.realNote) continue; // lead-in and filler tiles have no click
        ++checked[l.lap];
        double d = std::abs(SignedDistanceToNearest(audio.onsets, l.music - fixLatency));
        EXPECT_LE(d, kTolerance) << "landing " << i << " (lap " << l.lap + 1 << ") at music " << l.music << " s";
    }
    EXPECT_GE(checked[0], lapTiles - 6) << "the first lap was not played through";
    EXPECT_GE(checked[1], lapTiles - 8) << "the endless lap was not played through";
}

INSTANTIATE_TEST_SUITE_P(FixLatency, EndlessLapTiming, ::testing::Values(0.0f, -0.2f, 0.1f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return std::string(info.param < 0 ? "minus" : "plus") +
                                    std::to_string(static_cast<int>(std::lround(std::fabs(info.param) * 1000))) + "ms";
                         });

std::vector<std::string> SongPaths() {
    std::vector<std::string> out;
    try {
        for (const auto& s : Catalogue()) out.push_back(s.path);
    } catch (const std::exception&) {
        out.push_back("catalogue-unreadable.mp3");
    }
    return out;
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) { return info.param.substr(0, info.param.find('.')); }

INSTANTIATE_TEST_SUITE_P(Catalogue, ChartTiming, ::testing::ValuesIn(SongPaths()), ParamName);

} // namespace
} // namespace songtest
