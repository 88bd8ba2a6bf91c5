// Track timing from the notes: thinning, lead-in, end filling, start delay; and the sideways
// candidates per band.
#include <gtest/gtest.h>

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
    struct Case { std::vector<NoteData> in; std::vector<float> out; } cases[] = {
        {Notes({0.5f, 0.79f, 1.1f}), {0.5f, 1.1f}},          // first gap 0.6: lead-in at -0.1 is not added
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

} // namespace
} // namespace pj
