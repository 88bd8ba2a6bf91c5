// Track timing from the notes: thinning, lead-in, end filling, start delay, a first gap too
// short to fill a song, the tempo endless mark; and the sideways candidates per band.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "gameplay/spawner.h"

namespace pj {
namespace {

std::vector<NoteData> Notes(std::initializer_list<float> times) {
    std::vector<NoteData> v;
    for (float t : times) {
        NoteData n;
        n.timeAppear = t;
        n.nodeID = 72;
        v.push_back(n);
    }
    return v;
}

TEST(TrackTiming, ThinsNotesCloserThanSixTenthsOfABeat) {
    // Tempo 120: 0.29 s after the kept note goes, 0.3 s stays; out-of-order notes go too.
    // The result starts with the lead-in (first note minus the first gap) when that is after 0.
    struct Case {
        std::vector<NoteData> in;
        std::vector<float> out;
    } cases[] = {
        {Notes({0.5f, 0.79f, 1.1f}), {0.5f, 1.1f}}, // first gap 0.6: lead-in at -0.1 is not added
        {Notes({0.5f, 0.8f, 1.1f}), {0.2f, 0.5f, 0.8f, 1.1f}}, // exactly 0.3 (in float) stays
        {Notes({1.0f, 1.5f, 1.2f, 2.0f}), {0.5f, 1.0f, 1.5f, 2.0f}},
    };
    for (auto& c : cases) {
        float fj = 0, delay = 0;
        Spawner::PrepareNotes(c.in, 0.5f, 1.0f, 0, fj, delay); // music shorter than the notes: no filling
        ASSERT_EQ(c.in.size(), c.out.size());
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(c.in[i].timeAppear, c.out[i], 1e-5f) << i;
    }
}

TEST(TrackTiming, LeadInAndStartDelay) {
    auto notes = Notes({1.0f, 1.5f});
    float fj = 0, delay = 0;
    Spawner::PrepareNotes(notes, 0.5f, 1.5f, 0, fj, delay);
    EXPECT_FLOAT_EQ(fj, 0.5f);
    ASSERT_EQ(notes.size(), 3u); // lead-in 0.5, then 1.0 and 1.5; 2.0 would pass the end
    EXPECT_FLOAT_EQ(notes[0].timeAppear, 0.5f);
    EXPECT_EQ(notes[0].nodeID, -1);
    EXPECT_FLOAT_EQ(delay, 0.0f); // 0.5 - one beat
}

TEST(TrackTiming, FillsTheEndUpToTheMusicLength) {
    auto notes = Notes({0.2f, 0.7f, 170.2f});
    float fj = 0, delay = 0;
    Spawner::PrepareNotes(notes, 0.5f, 180.0f, 0, fj, delay);
    EXPECT_FLOAT_EQ(fj, 0.5f);
    // Fillers at 170.7, 171.2, ... 179.7; 180.2 would pass the end.
    EXPECT_NEAR(notes.back().timeAppear, 179.7f, 1e-3f);
    EXPECT_EQ(notes.back().nodeID, -1);
    int fillers = 0;
    for (auto& n : notes) fillers += n.timeAppear > 170.3f;
    EXPECT_EQ(fillers, 19);

    // A filler that lands exactly on the music length is still added (times exact in binary).
    auto exact = Notes({0.25f, 0.75f, 10.0f});
    Spawner::PrepareNotes(exact, 0.5f, 12.0f, 0, fj, delay);
    EXPECT_EQ(exact.back().timeAppear, 12.0f);
    EXPECT_EQ(exact.back().nodeID, -1);
    EXPECT_EQ(exact.size(), 3u + 4u); // 10.5, 11.0, 11.5, 12.0
}

TEST(TrackTiming, NotesWithoutAFirstGapPlayByTempo) {
    for (auto notes : {Notes({2.0f}), Notes({0.0f, 0.0f, 0.0f})}) {
        float fj = 1, delay = 0;
        Spawner::PrepareNotes(notes, 0.5f, 60.0f, 1.0f, fj, delay);
        EXPECT_TRUE(notes.empty());
        EXPECT_FLOAT_EQ(delay, 0.5f); // startTime - one beat
    }
}

TEST(ReviewTrack, TempoEndlessMarkIsTheIntegerPartOfTheMusicLessThePoolLead) {
    struct Case {
        float length;
        float jump;
        int total;
        int mark;
    } cases[] = {
        {30.0f, 0.5f, 5, 28}, // lead 1.5 s
        {29.9f, 0.5f, 6, 27}, // lead 2 s
        {1.2f, 0.5f, 5, 0}, // -0.3 s: the integer part is 0, not -1
        {0.5f, 0.5f, 5, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Spawner::EndlessMark(c.length, c.jump, c.total), c.mark) << c.length;
}

TEST(ReviewTrack, AFirstGapTooShortToFillTheSongPlaysByTempo) {
    // Notes stacked just after 0 escape the thinning; a gap of a tenth of a microsecond can no
    // longer move the float time on, so filling the end with it would never stop.
    LogCapture cap;
    for (auto notes : {Notes({0.0f, 1e-7f, 5.0f}), Notes({0.0f, 1e-5f})}) {
        float fj = 1, delay = 0;
        Spawner::PrepareNotes(notes, 0.5f, 120.0f, 1.0f, fj, delay);
        EXPECT_TRUE(notes.empty());
        EXPECT_FLOAT_EQ(fj, 0.0f);
        EXPECT_FLOAT_EQ(delay, 0.5f); // startTime - one beat
    }
    EXPECT_TRUE(cap.Contains("Pondjump Spawner.Awake ex:"));
    // A short but workable first gap still follows the plain rule: filled to the end.
    auto notes = Notes({0.0f, 0.002f});
    float fj = 0, delay = 0;
    Spawner::PrepareNotes(notes, 0.5f, 60.0f, 1.0f, fj, delay);
    EXPECT_FLOAT_EQ(fj, 0.002f);
    EXPECT_GT(notes.size(), 29000u);
    EXPECT_LE(notes.back().timeAppear, 60.0f);
}

} // namespace
} // namespace pj
