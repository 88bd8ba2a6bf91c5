// MIDI reader on hand-made files: header fields, every channel event kind, running status,
// system-exclusive skipping, meta events with one-byte lengths, and the failure texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/binary_content_file.h"
#include "tests/content/midi_fixture.h"

namespace {

using namespace pj_content_test;
using namespace com::Brindle::Synth::BinaryContent;
using Ch = BinaryContentHelper::MidiChannelEvent;
using Meta = BinaryContentHelper::MidiMetaEvent;

std::uint32_t U(const BinaryContentEvent& ev, int slot) { return ev.Parameters[slot].Get<std::uint32_t>(); }
const std::string& S(const BinaryContentEvent& ev, int slot) { return ev.Parameters[slot].Get<std::string>(); }
bool Empty(const BinaryContentEvent& ev, int slot) { return ev.Parameters[slot].IsEmpty(); }

// The outer failure text and the text of the failure nested inside it.
std::pair<std::string, std::string> LoadFailure(const Bytes& bytes) {
    try {
        BinaryContentFile file(bytes);
    } catch (const MidiLoadError& e) {
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            return {e.what(), inner.what()};
        }
        return {e.what(), "<no cause>"};
    }
    return {"<loaded>", ""};
}

TEST(BinaryContentHeaderTest, FieldsFromTheHeaderChunk) {
    struct Case {
        int format, division;
        BinaryContentHelper::MidiFormat wantFormat;
        BinaryContentHelper::MidiTimeFormat wantTime;
        int wantTicks;
    };
    using F = BinaryContentHelper::MidiFormat;
    using T = BinaryContentHelper::MidiTimeFormat;
    const Case cases[] = {
        {0, 480, F::SingleTrack, T::TicksPerBeat, 480},
        {1, 96, F::MultiTrack, T::TicksPerBeat, 96},
        {2, 0x7FFF, F::MultiSong, T::TicksPerBeat, 0x7FFF},
        {3, 480, F::SingleTrack, T::TicksPerBeat, 480}, // unknown format keeps the default
        {0x7FFF, 480, F::SingleTrack, T::TicksPerBeat, 480},
        {0xFFFF, 480, F::SingleTrack, T::TicksPerBeat, 480}, // -1
        {1, 0xE728, F::MultiTrack, T::FamesPerSecond, 0x6728}, // SMPTE: low 15 bits kept as they are
        {1, 0x8000, F::MultiTrack, T::FamesPerSecond, 0},
    };
    for (const auto& c : cases) {
        BinaryContentFile file(Cat({Header(c.format, 1, c.division), Track(B({0, 0xFF, 0x2F, 0}))}));
        EXPECT_EQ(file.MidiHeader().MidiFormat, c.wantFormat) << c.format;
        EXPECT_EQ(file.MidiHeader().TimeFormat, c.wantTime) << c.division;
        EXPECT_EQ(file.MidiHeader().deltaTicksPerQuarterNote, c.wantTicks) << c.division;
        EXPECT_EQ(file.BPM, 120u);
        EXPECT_EQ(file.MPQN, 500000u);
    }
}

TEST(BinaryContentHeaderTest, ZeroTracksLoadsEmptyAndIgnoresWhatFollows) {
    BinaryContentFile file(Cat({Header(1, 0, 480), B({'j', 'u', 'n', 'k'})}));
    EXPECT_TRUE(file.tracks.empty());
    EXPECT_EQ(file.CombinedTrack(), nullptr);
    EXPECT_TRUE(file.getAllMidiEventsofType(Ch::None, Meta::Tempo, false).empty());
}

TEST(BinaryContentEventTest, ChannelEventKindsAndValues) {
    struct Case {
        Bytes event; // status + data, after a zero delta
        Ch kind;
        int p1, p2, channel;
        std::vector<std::uint32_t> params; // integer slots from [0]
        int notesPlayed;
    };
    const Case cases[] = {
        {B({0x83, 60, 40}), Ch::Note_Off, 60, 40, 3, {3, 60, 40}, 0},
        {B({0x9F, 61, 100}), Ch::Note_On, 61, 100, 15, {15, 61, 100}, 1},
        {B({0x90, 62, 0}), Ch::Note_Off, 62, 0, 0, {0, 62, 0}, 1}, // velocity 0 still counts as played
        {B({0xA2, 63, 9}), Ch::Note_Aftertouch, 63, 9, 2, {2}, 0},
        {B({0xB4, 7, 127}), Ch::Controller, 7, 127, 4, {4, 7, 127}, 0},
        {B({0xC5, 33}), Ch::Program_Change, 33, 0, 5, {5, 33}, 0},
        {B({0xD6, 70}), Ch::Channel_Aftertouch, 70, 0, 6, {6}, 0},
    };
    for (const auto& c : cases) {
        // A trailing note-on shows where the next event was taken to start.
        BinaryContentFile file(Midi({Cat({B({0}), c.event, B({5, 0x91, 90, 1})})}));
        const auto& events = file.tracks[0].midiEvents;
        ASSERT_EQ(events.size(), 2u) << int(c.event[0]);
        const auto& ev = *events[0];
        EXPECT_EQ(ev.midiChannelEvent, c.kind) << int(c.event[0]);
        EXPECT_EQ(ev.midiMetaEvent, Meta::None);
        EXPECT_TRUE(ev.isChannelEvent());
        EXPECT_EQ(ev.parameter1, c.p1);
        EXPECT_EQ(ev.parameter2, c.p2);
        EXPECT_EQ(ev.channel, c.channel);
        for (std::size_t i = 0; i < 5; ++i) {
            if (i < c.params.size()) {
                EXPECT_EQ(U(ev, int(i)), c.params[i]) << int(c.event[0]) << " slot " << i;
            } else {
                EXPECT_TRUE(Empty(ev, int(i))) << int(c.event[0]) << " slot " << i;
            }
        }
        EXPECT_EQ(events[1]->midiChannelEvent, Ch::Note_On);
        EXPECT_EQ(events[1]->parameter1, 90);
        EXPECT_EQ(events[1]->deltaTimeFromStart, 5u);
        EXPECT_EQ(file.tracks[0].notesPlayed, std::uint32_t(c.notesPlayed + 1));
    }
}

TEST(BinaryContentEventTest, PitchBendIsANormalisedDouble) {
    struct Case {
        int lsb, msb;
        double bend;
    };
    for (const Case c : {Case{0, 0x40, 0.0}, Case{0, 0, -1.0}, Case{0x7F, 0x7F, 8191.0 / 8192.0}, Case{0, 0x60, 0.5}}) {
        BinaryContentFile file(Midi({B({0, 0xE1, c.lsb, c.msb})}));
        const auto& ev = *file.tracks[0].midiEvents[0];
        EXPECT_EQ(ev.midiChannelEvent, Ch::Pitch_Bend);
        EXPECT_EQ(U(ev, 0), 1u);
        EXPECT_DOUBLE_EQ(ev.Parameters[1].Get<double>(), c.bend);
        EXPECT_EQ(ev.parameter1, c.lsb);
        EXPECT_EQ(ev.parameter2, c.msb);
    }
}

TEST(BinaryContentEventTest, RunningStatusReusesTheLastStatusOfTheTrack) {
    // Note-on, then two events without status; then a meta event reused the same way.
    BinaryContentFile file(Midi({B({0, 0x92, 60,   100, 10,  62,  90, 10,   64, 0, //
                                    0, 0xFF, 0x01, 2,   'h', 'i', 0,  0x01, 2,  'y', 'o', //
                                    0, 0xC9, 5,    0,   7})}));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[1]->midiChannelEvent, Ch::Note_On);
    EXPECT_EQ(ev[1]->channel, 2);
    EXPECT_EQ(ev[1]->parameter1, 62);
    EXPECT_EQ(ev[1]->deltaTimeFromStart, 10u);
    EXPECT_EQ(ev[2]->midiChannelEvent, Ch::Note_Off); // velocity 0 under running status
    EXPECT_EQ(ev[2]->parameter1, 64);
    EXPECT_EQ(ev[2]->deltaTimeFromStart, 20u);
    EXPECT_EQ(file.tracks[0].notesPlayed, 3u);
    EXPECT_EQ(ev[4]->midiMetaEvent, Meta::Text_Event);
    EXPECT_EQ(S(*ev[4], 1), "yo");
    EXPECT_EQ(ev[6]->midiChannelEvent, Ch::Program_Change);
    EXPECT_EQ(ev[6]->parameter1, 7);
    EXPECT_EQ(file.tracks[0].drumPrograms, B({0, 5, 7}));
}

TEST(BinaryContentEventTest, StatusIsForgottenBetweenTracksAndAStrayDataByteIsSkipped) {
    // Track 1 opens with a data byte: there is no status to reuse, so that byte is one event with
    // both kinds None and reading goes on right after it.
    BinaryContentFile file(Midi({B({0, 0x90, 60, 100}), B({3, 60, 0, 0x90, 61, 1})}));
    const auto& ev = file.tracks[1].midiEvents;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]->midiChannelEvent, Ch::None);
    EXPECT_EQ(ev[0]->midiMetaEvent, Meta::None);
    EXPECT_EQ(ev[0]->deltaTime, 3u);
    EXPECT_EQ(ev[1]->midiChannelEvent, Ch::Note_On);
    EXPECT_EQ(ev[1]->parameter1, 61);
    EXPECT_EQ(ev[1]->deltaTimeFromStart, 3u);
    EXPECT_EQ(file.tracks[1].notesPlayed, 1u);
}

TEST(BinaryContentEventTest, SystemExclusiveIsStoredWithoutKindsAndSkipped) {
    BinaryContentFile file(Midi({B({0, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 4, 0x90, 60, 1, //
                                    0, 0xF7, 0, 0x90, 61, 1})}));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0]->midiChannelEvent, Ch::None);
    EXPECT_EQ(ev[0]->midiMetaEvent, Meta::None);
    EXPECT_TRUE(ev[0]->isChannelEvent());
    EXPECT_EQ(ev[1]->midiChannelEvent, Ch::Note_On);
    EXPECT_EQ(ev[1]->deltaTimeFromStart, 4u);
    EXPECT_EQ(ev[2]->midiChannelEvent, Ch::None); // a lone F7 ends itself
    EXPECT_EQ(ev[3]->parameter1, 61);
}

TEST(BinaryContentEventTest, MetaEventsWithOneByteLengths) {
    const std::string longText(200, 'x');
    Bytes longMeta = B({0, 0xFF, 0x01, 200});
    longMeta.insert(longMeta.end(), longText.begin(), longText.end());
    BinaryContentFile file(Midi({Cat({
        B({0, 0xFF, 0x00, 2, 0, 7}), // sequence number
        B({0, 0xFF, 0x02, 3, 'a', 'b', 'c'}), // copyright
        B({0, 0xFF, 0x03, 4, 'L', 'e', 'a', 'd'}), // track name
        B({0, 0xFF, 0x04, 1, 'P'}), // instrument
        B({0, 0xFF, 0x05, 2, 'l', 'a'}), // lyric
        B({0, 0xFF, 0x06, 1, 'M'}), // marker
        B({0, 0xFF, 0x07, 1, 'C'}), // cue point
        B({0, 0xFF, 0x20, 1, 9}), // channel prefix: next at S+4
        B({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}), // tempo
        B({0, 0xFF, 0x54, 5, 1, 2, 3, 4, 5}), // SMPTE offset: 4 slots of 5 bytes
        B({0, 0xFF, 0x58, 4, 6, 3, 24, 8}), // time signature
        B({0, 0xFF, 0x59, 2, 0xFD, 1}), // key signature
        B({0, 0xFF, 0x7F, 3, 0x41, 0x00, 0xFF}), // sequencer specific
        B({0, 0xFF, 0x60, 2, 1, 2}), // unknown type
        longMeta,
        B({0, 0xFF, 0x03, 2, 'B', '2'}), // a later name replaces the first
        B({0, 0xFF, 0x2F, 0}),
    })}));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 17u);
    const Meta kinds[] = {Meta::Sequence_Number,
                          Meta::Copyright_Notice,
                          Meta::Sequence_Or_Track_Name,
                          Meta::Instrument_Name,
                          Meta::Lyric_Text,
                          Meta::Marker_Text,
                          Meta::Cue_Point,
                          Meta::Midi_Channel_Prefix_Assignment,
                          Meta::Tempo,
                          Meta::Smpte_Offset,
                          Meta::Time_Signature,
                          Meta::Key_Signature,
                          Meta::Sequencer_Specific_Event,
                          Meta::None,
                          Meta::Text_Event,
                          Meta::Sequence_Or_Track_Name,
                          Meta::End_of_Track};
    for (std::size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i]->midiMetaEvent, kinds[i]) << i;
        EXPECT_EQ(ev[i]->midiChannelEvent, Ch::None) << i;
    }
    EXPECT_TRUE(Empty(*ev[0], 0));
    EXPECT_EQ(ev[1]->parameter1, 3);
    EXPECT_EQ(U(*ev[1], 0), 3u);
    EXPECT_EQ(S(*ev[1], 1), "abc");
    EXPECT_EQ(S(*ev[3], 0), "P");
    EXPECT_EQ(S(*ev[4], 0), "la");
    EXPECT_EQ(S(*ev[6], 0), "C");
    EXPECT_EQ(ev[7]->parameter1, 1);
    EXPECT_EQ(U(*ev[7], 1), 9u);
    EXPECT_EQ(U(*ev[8], 0), 500000u);
    EXPECT_EQ(U(*ev[8], 4), 3u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U(*ev[9], i), std::uint32_t(i + 1));
    EXPECT_TRUE(Empty(*ev[9], 4));
    EXPECT_EQ(U(*ev[10], 0), 6u);
    EXPECT_EQ(U(*ev[10], 3), 8u);
    EXPECT_EQ(U(*ev[11], 0), 0xFDu);
    EXPECT_TRUE(Empty(*ev[11], 2));
    EXPECT_EQ(ev[12]->Parameters[0].Get<std::vector<std::uint8_t>>(), B({0x41, 0x00, 0xFF}));
    EXPECT_EQ(U(*ev[12], 4), 3u);
    EXPECT_TRUE(Empty(*ev[13], 0));
    EXPECT_EQ(ev[14]->parameter1, 200);
    EXPECT_EQ(S(*ev[14], 1), longText);
    EXPECT_EQ(file.tracks[0].trackName, "B2");
    EXPECT_EQ(file.tracks[0].lyricText, "la");
    EXPECT_EQ(file.tracks[0].markerText, "M");
}

TEST(BinaryContentEventTest, TempoAndPrefixStepByTheirStandardSize) {
    // A tempo event that claims N = 5 still ends after its three bytes, and so does a prefix of N = 4.
    BinaryContentFile file(Midi({B({0, 0xFF, 0x51, 5, 0x0F, 0x42, 0x40, 0,  0x90, 60, 1, //
                                    0, 0xFF, 0x20, 4, 3,    0,    0x90, 61, 1})}));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(U(*ev[0], 0), 1000000u);
    EXPECT_EQ(U(*ev[0], 4), 5u);
    EXPECT_EQ(ev[1]->parameter1, 60);
    EXPECT_EQ(ev[3]->parameter1, 61);
}

TEST(BinaryContentEventTest, TextsAreDecodedAsUtf8WithReplacement) {
    BinaryContentFile file(Midi({B({0, 0xFF, 0x03, 6, 0xC3, 0xA9, 'a', 0xFF, 0xE2, 0x82})}));
    EXPECT_EQ(file.tracks[0].trackName, "\xC3\xA9"
                                        "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(BinaryContentFileTest, ReadDeltaTimeDecodesUpToFourBytes) {
    struct Case {
        Bytes bytes;
        std::size_t index;
        std::uint32_t value;
        std::uint16_t count;
    };
    const Case cases[] = {
        {B({0x00}), 0, 0, 1},
        {B({0x7F}), 0, 127, 1},
        {B({0x81, 0x00}), 0, 128, 2},
        {B({0x55, 0xC0, 0x00}), 1, 0x2000, 2},
        {B({0xFF, 0xFF, 0x7F}), 0, 0x1FFFFF, 3},
        {B({0xFF, 0xFF, 0xFF, 0x7F}), 0, 0x0FFFFFFF, 4},
    };
    for (const auto& c : cases) {
        std::uint16_t count = 0;
        EXPECT_EQ(BinaryContentFile::ReadDeltaTime(c.bytes, c.index, count), c.value);
        EXPECT_EQ(count, c.count);
    }
    std::uint16_t count = 0;
    try {
        BinaryContentFile::ReadDeltaTime(B({0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 0, count);
        ADD_FAILURE() << "five-byte delta accepted";
    } catch (const BinaryContentError& e) {
        EXPECT_STREQ(e.what(), "Invalid Var Int");
    }
    EXPECT_THROW(BinaryContentFile::ReadDeltaTime(B({0x81}), 0, count), BinaryContentError);
    EXPECT_THROW(BinaryContentFile::ReadDeltaTime(B({}), 0, count), BinaryContentError);
    EXPECT_EQ(BinaryContentFile::GetChannel(0x9C), 0x0C);
}

TEST(BinaryContentFileTest, LoadFailuresKeepTheFirstFailureAsCause) {
    const Bytes good = Track(B({0, 0x90, 60, 1}));
    struct Case {
        const char* name;
        Bytes file;
        const char* cause; // nullptr: any text
    };
    const Case cases[] = {
        {"empty", Bytes{}, "Not a valid midi file!"},
        {"short tag", B({'M', 'T'}), "Not a valid midi file!"},
        {"other tag", Cat({B({'R', 'I', 'F', 'F'}), Bytes(10, 0)}), "Not a valid midi file!"},
        {"header cut short", B({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}), nullptr},
        {"negative track count", Cat({Header(1, 0xFFFF, 480), good}), nullptr},
        {"missing track", Cat({Header(1, 2, 480), good}), "Invalid track!"},
        {"other chunk between tracks", Cat({Header(1, 2, 480), good, B({'X', 'F', 'I', 'H', 0, 0, 0, 0}), good}),
         "Invalid track!"},
        {"five-byte delta", Midi({B({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x90, 60, 1})}), "Invalid Var Int"},
        {"negative track length", Cat({Header(0, 1, 480), B({'M', 'T', 'r', 'k', 0x80, 0, 0, 0})}), nullptr},
        {"chunk past the end", Cat({Header(0, 1, 480), B({'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x90, 60, 1})}),
         "Track chunk runs past the end of the file"},
        {"note cut off", Midi({B({0, 0x90, 60})}), nullptr},
        {"delta cut off", Midi({B({0, 0x90, 60, 1, 0x81})}), nullptr},
        {"status without data", Midi({B({0, 0x90, 60, 1, 0})}), nullptr},
        {"sysex without F7", Midi({B({0, 0xF0, 1, 2, 3})}), nullptr},
        {"meta text past the chunk", Midi({B({0, 0xFF, 0x01, 5, 'a', 'b'})}), nullptr},
        {"tempo payload past the chunk", Midi({B({0, 0xFF, 0x51, 3, 7, 0xA1})}), nullptr},
    };
    for (const auto& c : cases) {
        const auto [outer, inner] = LoadFailure(c.file);
        EXPECT_EQ(outer, "Midi Failed to Load!") << c.name;
        if (c.cause != nullptr) {
            EXPECT_EQ(inner, c.cause) << c.name;
        }
        EXPECT_FALSE(inner.empty()) << c.name;
    }
}

TEST(ParameterValueTest, HoldsOneKindAndCopiesDeeply) {
    ParameterValue text(std::string("lead"));
    ParameterValue copy = text;
    EXPECT_TRUE(copy.Holds<std::string>());
    EXPECT_EQ(copy.Get<std::string>(), "lead");
    EXPECT_NE(&copy.Get<std::string>(), &text.Get<std::string>());
    ParameterValue bytes(B({1, 2}));
    copy = bytes;
    EXPECT_EQ(copy.Get<std::vector<std::uint8_t>>(), B({1, 2}));
    EXPECT_FALSE(copy.Holds<std::string>());
    EXPECT_THROW(copy.Get<std::uint32_t>(), std::bad_variant_access);
    EXPECT_TRUE(ParameterValue().IsEmpty());
    EXPECT_EQ(ParameterValue(std::uint32_t{7}).Get<std::uint32_t>(), 7u);
    EXPECT_EQ(ParameterValue(0.5).Get<double>(), 0.5);
    EXPECT_EQ(sizeof(ParameterValue), 8u); // a song holds tens of thousands of slots
}

TEST(ParameterValueTest, NumbersKeepTheirRangeAndSlotsReleaseWhatTheyHeld) {
    EXPECT_EQ(ParameterValue(std::uint32_t{0xFFFFFFFF}).Get<std::uint32_t>(), 0xFFFFFFFFu);
    EXPECT_EQ(ParameterValue(std::uint32_t{0}).Get<std::uint32_t>(), 0u);
    EXPECT_FALSE(ParameterValue(std::uint32_t{0}).IsEmpty());
    EXPECT_FALSE(ParameterValue(std::uint32_t{0}).Holds<double>());
    for (double bend : {-1.0, -0.5, 0.0, 1.0 / 8192.0, 8191.0 / 8192.0}) {
        EXPECT_EQ(ParameterValue(bend).Get<double>(), bend); // every pitch bend is exact
    }
    // A slot that held a text takes a number, a byte array and a move without losing or leaking
    // anything (the sanitizer build checks the leaks).
    ParameterValue slot(std::string(100, 't'));
    slot = std::uint32_t{5};
    EXPECT_EQ(slot.Get<std::uint32_t>(), 5u);
    slot = B({9, 8, 7});
    ParameterValue moved(std::move(slot));
    EXPECT_TRUE(slot.IsEmpty()); // NOLINT(bugprone-use-after-move): a moved-from slot is empty
    EXPECT_EQ(moved.Get<std::vector<std::uint8_t>>(), B({9, 8, 7}));
    moved = ParameterValue(std::string("x"));
    EXPECT_EQ(moved.Get<std::string>(), "x");
    EXPECT_THROW(moved.Get<std::vector<std::uint8_t>>(), std::bad_variant_access);
}

TEST(BinaryContentFileTest, TwoByteEventsFillAChunkAndEveryEventIsKept) {
    // The shortest events: a data byte under running status after a one-data-byte status, two
    // bytes each, in chunks of odd and even length; a last meta event may claim bytes past the end.
    for (int count : {1, 2, 199, 200}) {
        Bytes programs = B({0, 0xC3, 0});
        for (int i = 1; i < count; ++i) programs.insert(programs.end(), {1, std::uint8_t(i % 128)});
        Bytes stray = B({0, 0x90, 60, 1});
        for (int i = 0; i < count; ++i) stray.insert(stray.end(), {0, 0xF7});
        stray.insert(stray.end(), {0, 0xFF, 0x60, 90});
        BinaryContentFile file(Midi({programs, stray}));
        ASSERT_EQ(file.tracks[0].midiEvents.size(), std::size_t(count));
        ASSERT_EQ(file.tracks[1].midiEvents.size(), std::size_t(count + 2));
        const auto* last = file.tracks[0].midiEvents.back();
        EXPECT_EQ(last->midiChannelEvent, Ch::Program_Change);
        EXPECT_EQ(last->parameter1, (count - 1) % 128);
        EXPECT_EQ(last->deltaTimeFromStart, std::uint64_t(count - 1));
        EXPECT_EQ(file.tracks[1].midiEvents.back()->midiMetaEvent, Meta::None);
        auto* merged = file.CombinedTrack();
        ASSERT_NE(merged, nullptr);
        std::vector<BinaryContentEvent*> all(file.tracks[0].midiEvents);
        all.insert(all.end(), file.tracks[1].midiEvents.begin(), file.tracks[1].midiEvents.end());
        std::vector<BinaryContentEvent*> got(merged->midiEvents);
        std::sort(all.begin(), all.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, all) << count;
    }
}

TEST(BinaryContentFileTest, LoadStreamReplacesTheFileAndAFailureLeavesNoTracks) {
    BinaryContentFile file(Midi({B({0, 0x90, 60, 1}), B({0, 0x90, 61, 1})}));
    ASSERT_NE(file.CombinedTrack(), nullptr);
    const Bytes one = Midi({B({0, 0xFF, 0x03, 1, 'n', 0, 0x90, 62, 1})});
    ContentStream stream(one);
    file.loadStream(stream);
    EXPECT_FALSE(file.combinedTrack.has_value());
    ASSERT_EQ(file.tracks.size(), 1u);
    ASSERT_EQ(file.tracks[0].midiEvents.size(), 2u);
    EXPECT_EQ(file.tracks[0].midiEvents[1]->parameter1, 62);
    EXPECT_EQ(file.tracks[0].trackName, "n");

    const Bytes broken = Cat({Header(1, 2, 480), Track(B({0, 0x90, 60, 1})), Track(B({0, 0x90, 60}))});
    ContentStream bad(broken);
    EXPECT_THROW(file.loadStream(bad), BinaryContentError);
    EXPECT_TRUE(file.tracks.empty());
    EXPECT_TRUE(file.getAllMidiEventsofType(Ch::Note_On, Meta::None, true).empty());
}

TEST(BinaryContentFileTest, TempoSetterKeepsBpmInIntegerDivision) {
    BinaryContentFile file(Midi({B({0, 0xFF, 0x2F, 0})}));
    file.MicroSecondsPerQuarterNote(350000);
    EXPECT_EQ(file.MPQN, 350000u);
    EXPECT_EQ(file.BPM, 171u);
    EXPECT_EQ(file.MicroSecondsPerQuarterNote(), 350000u);
    EXPECT_THROW(file.MicroSecondsPerQuarterNote(0), std::domain_error);
    EXPECT_EQ(file.BPM, 171u);
}

} // namespace
