// Merging tracks into one time-ordered sequence, and event queries before and after a merge.
#include <gtest/gtest.h>

#include "content/binary_content_file.h"
#include "tests/content/midi_fixture.h"

namespace {

using namespace pj_content_test;
using namespace com::Brindle::Synth::BinaryContent;
using Ch = BinaryContentHelper::MidiChannelEvent;
using Meta = BinaryContentHelper::MidiMetaEvent;

// Three tracks; notes identify their origin (track*10 + index).
Bytes ThreeTracks() {
    return Midi({
        B({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x83, 0x60, 0x90, 0, 1, 0, 1, 1}), // tempo@0, 0@480, 1@480
        B({0, 0xC1, 4, 0x81, 0x70, 0x90, 10, 1, 0x81, 0x70, 11, 1, 0, 0xC9, 3}), // 10@240, 11@480, drum@480
        B({0x83, 0x60, 0x90, 20, 1, 0, 0xC2, 4, 0, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90}), // 20@480, tempo@480
    });
}

TEST(BinaryContentMergeTest, SameTickKeepsTrackOrderThenFileOrder) {
    BinaryContentFile file(ThreeTracks());
    EXPECT_FALSE(file.combinedTrack.has_value()); // loading never merges
    auto* merged = file.CombinedTrack();
    ASSERT_NE(merged, nullptr);
    const auto& ev = merged->midiEvents;
    ASSERT_EQ(ev.size(), 10u);

    struct Want {
        std::uint64_t tick;
        std::uint32_t delta;
        const BinaryContentEvent* same;
    };
    const auto& t0 = file.tracks[0].midiEvents;
    const auto& t1 = file.tracks[1].midiEvents;
    const auto& t2 = file.tracks[2].midiEvents;
    const Want want[] = {
        {0, 0, t0[0]},   {0, 0, t1[0]},   {240, 240, t1[1]}, {480, 240, t0[1]}, {480, 0, t0[2]},
        {480, 0, t1[2]}, {480, 0, t1[3]}, {480, 0, t2[0]},   {480, 0, t2[1]},   {480, 0, t2[2]},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(ev[i], want[i].same) << i; // the same record, not a copy
        EXPECT_EQ(ev[i]->deltaTimeFromStart, want[i].tick) << i;
        EXPECT_EQ(ev[i]->sampleTime, want[i].delta) << i;
    }
    EXPECT_EQ(t1[2]->deltaTime, 240u); // untouched by the merge
    EXPECT_EQ(merged->totalTime, 480u);
    EXPECT_EQ(merged->notesPlayed, 5u);
    EXPECT_EQ(merged->programs, B({0, 4}));
    EXPECT_EQ(merged->drumPrograms, B({0, 3}));
    EXPECT_EQ(file.CombinedTrack(), merged); // merged once
}

TEST(BinaryContentMergeTest, EventQueriesFollowTheMergeUnlessOriginalIsAsked) {
    BinaryContentFile file(ThreeTracks());
    const auto before = file.getAllMidiEventsofType(Ch::None, Meta::Tempo, false);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0]->Parameters[0].Get<std::uint32_t>(), 500000u);
    EXPECT_FALSE(file.combinedTrack.has_value()); // a query never merges

    // Notes at tick 480: in the merged sequence track 0's come first, then 11, then 20.
    file.CombineTracks();
    std::vector<int> merged, original;
    for (auto* e : file.getAllMidiEventsofType(Ch::Note_On, Meta::None, false)) merged.push_back(e->parameter1);
    for (auto* e : file.getAllMidiEventsofType(Ch::Note_On, Meta::None, true)) original.push_back(e->parameter1);
    EXPECT_EQ(merged, (std::vector<int>{10, 0, 1, 11, 20}));
    EXPECT_EQ(original, (std::vector<int>{0, 1, 10, 11, 20}));
}

TEST(BinaryContentMergeTest, OneTrackHasNoMergedTrackAndQueriesThatTrack) {
    BinaryContentFile file(Midi({B({0, 0x90, 60, 1, 10, 0x80, 60, 0})}));
    EXPECT_EQ(file.CombinedTrack(), nullptr);
    const auto offs = file.getAllMidiEventsofType(Ch::Note_Off, Meta::None, false);
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_EQ(offs[0], file.tracks[0].midiEvents[1]);
    EXPECT_EQ(file.tracks[0].totalTime, 10u);
}

TEST(BinaryContentMergeTest, ManyTracksMatchAStableSortByTick) {
    // Track counts that give odd and even numbers of runs at every merge pass, with empty tracks
    // among them; ticks repeat across tracks so ties are common.
    for (int trackCount : {2, 3, 4, 5, 7, 8, 9}) {
        Bytes file = Header(1, trackCount, 96);
        std::uint32_t seed = 12345u + std::uint32_t(trackCount);
        for (int t = 0; t < trackCount; ++t) {
            Bytes events;
            const int count = (t % 3 == 1) ? 0 : 5 + t; // every third track is empty
            for (int i = 0; i < count; ++i) {
                seed = seed * 1103515245u + 12345u;
                events.push_back(std::uint8_t((seed >> 16) % 3 * 10)); // deltas 0, 10 or 20
                events.insert(events.end(), {0x90, std::uint8_t(t), std::uint8_t(i + 1)});
            }
            auto chunk = Track(events);
            file.insert(file.end(), chunk.begin(), chunk.end());
        }
        BinaryContentFile loaded(file);
        std::vector<BinaryContentEvent*> want;
        for (const auto& track : loaded.tracks) want.insert(want.end(), track.midiEvents.begin(), track.midiEvents.end());
        std::stable_sort(want.begin(), want.end(),
                         [](auto* a, auto* b) { return a->deltaTimeFromStart < b->deltaTimeFromStart; });
        auto* merged = loaded.CombinedTrack();
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->midiEvents, want) << trackCount << " tracks";
        std::uint64_t tick = 0;
        for (auto* e : merged->midiEvents) {
            tick += e->sampleTime;
            EXPECT_EQ(tick, e->deltaTimeFromStart);
        }
        EXPECT_EQ(merged->totalTime, tick);
    }
}

TEST(BinaryContentMergeTest, LongGapsAcrossTracksStayExact) {
    // Deltas near the largest var int in both tracks: absolute ticks pass 2^32 without wrapping.
    Bytes longTrack;
    for (int i = 0; i < 20; ++i) {
        const auto d = VarInt(0x0FFFFFFF);
        longTrack.insert(longTrack.end(), d.begin(), d.end());
        longTrack.insert(longTrack.end(), {0x90, 60, 1});
    }
    BinaryContentFile file(Midi({longTrack, B({0, 0x90, 61, 1})}));
    auto* merged = file.CombinedTrack();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->totalTime, 20ull * 0x0FFFFFFF);
    EXPECT_EQ(merged->midiEvents.back()->deltaTimeFromStart, 20ull * 0x0FFFFFFF);
    EXPECT_EQ(merged->midiEvents[0]->parameter1, 61); // the only event at tick 0 is in track 1
}

} // namespace
