// Note generation: timing at one tempo, note-on/note-off pairing, the difficulty ranges, the
// callbacks and the failures, on plain MIDI and through LoadFileContent on encrypted files.
#include <gtest/gtest.h>

#include <any>

#include "content/binary_content_file.h"
#include "content/content_log.h"
#include "content/content_note_generator.h"
#include "content/crypto_helper.h"
#include "content/note_generation.h"
#include "tests/content/midi_fixture.h"
#include "tools/notebin/content_encryptor.h"

namespace {

using namespace pj_content_test;
using namespace com::Brindle::Data;
namespace content = com::Brindle::Content;
using com::Brindle::Synth::BinaryContent::MidiLoadError;

// One raw event at an absolute tick; Events turns the ticks into the deltas a track needs.
struct At {
    std::uint32_t tick;
    Bytes bytes;
};
// The status byte carries the channel in its low four bits, so 0x90 | 3 is a note-on for channel
// 3.
At On(std::uint32_t tick, int note, int channel = 0) { return {tick, B({0x90 | channel, note, 100})}; }
At Off(std::uint32_t tick, int note, int channel = 0) { return {tick, B({0x80 | channel, note, 64})}; }
// A note-on with velocity 0, which MIDI treats as a note-off.
At OnZero(std::uint32_t tick, int note) { return {tick, B({0x90, note, 0})}; }
// A set-tempo meta event with the microseconds per quarter note in three bytes: 500000 is written
// as 07 A1 20. Values must fit in 24 bits.
At Tempo(std::uint32_t tick, std::uint32_t mpqn) {
    return {tick, B({0xFF, 0x51, 3, int(mpqn >> 16), int((mpqn >> 8) & 0xFF), int(mpqn & 0xFF)})};
}

// Events at absolute ticks (non-decreasing) as track bytes.
Bytes Events(const std::vector<At>& list) {
    Bytes out;
    std::uint32_t last = 0;
    for (const auto& e : list) {
        // Each delta counts from the event before it: ticks 100 and 186 are written as 100 and 86.
        // The subtraction is unsigned, so an earlier tick after a later one would wrap to a huge
        // delta.
        auto d = VarInt(e.tick - last);
        last = e.tick;
        out.insert(out.end(), d.begin(), d.end());
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
}

// What one run reported through its callbacks. The starting progress of -1 cannot be mistaken for
// a reported value.
struct Outcome {
    std::vector<NoteData> notes;
    int progressCalls = 0;
    int completeCalls = 0;
    float progress = -1.0f;
    std::vector<std::string> errors;
};

// Runs the generator with recording callbacks and checks their order along the way. It catches
// nothing, so an exception from the generator goes straight to the test.
Outcome Generate(const std::any& source, Difficulty difficulty) {
    Outcome out;
    ContentNoteGenerator().GenerateNotes(
        source, difficulty,
        [&](float p, const std::vector<NoteData>& notes) {
            ++out.progressCalls;
            out.progress = p;
            // A completion count above zero here would mean that progress was reported after the
            // final list.
            EXPECT_EQ(out.completeCalls, 0) << "progress comes first";
            out.notes = notes;
        },
        [&](const std::vector<NoteData>& notes) {
            ++out.completeCalls;
            // The final list must be as long as the one last passed with progress; it then
            // replaces that one.
            EXPECT_EQ(notes.size(), out.notes.size());
            out.notes = notes;
        },
        [&](const std::string& text) { out.errors.push_back(text); });
    return out;
}
// Wraps the bytes in the std::any that the generator takes, so tests can pass MIDI data directly.
Outcome Generate(const Bytes& midi, Difficulty difficulty) { return Generate(std::any(midi), difficulty); }

// Comes to about 1.04 ms per tick. Expected times built from it hold only for files with that
// tempo and division, and a file without a tempo event has this tempo by the MIDI default.
constexpr float kSpt = 0.5f / 480.0f; // seconds per tick at 500000 us and 480 ticks

TEST(ContentNoteGeneratorTest, GetSuitableDifficultyRanges) {
    struct Case {
        int note;
        Difficulty want;
    };
    // The cases sit on both edges of each band and just outside them: 88 is Normal while 89 falls
    // back to Easy. 255 lies beyond the MIDI note range but fits the parameter type, and must give
    // Easy too.
    const Case cases[] = {
        {0, Difficulty::Easy},        {59, Difficulty::Easy},       {60, Difficulty::SuperEasy}, {64, Difficulty::SuperEasy},
        {65, Difficulty::Easy},       {72, Difficulty::Easy},       {76, Difficulty::Easy},      {83, Difficulty::Easy},
        {84, Difficulty::Normal},     {88, Difficulty::Normal},     {89, Difficulty::Easy},      {96, Difficulty::Advanced},
        {100, Difficulty::Advanced},  {102, Difficulty::Advanced},  {103, Difficulty::Easy},     {119, Difficulty::Easy},
        {120, Difficulty::SuperHard}, {124, Difficulty::SuperHard}, {125, Difficulty::Easy},     {127, Difficulty::Easy},
        {255, Difficulty::Easy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContentNoteGenerator::GetSuitableDifficulty(std::uint8_t(c.note)), c.want) << c.note;
    }
}

// Each case holds a single note, so the test can look at notes[0] alone. Note 72 is in the Easy
// band and is a multiple of 12, which makes its expected stringIndex 0.
TEST(ContentNoteGeneratorTest, TimingAndHoldThreshold) {
    struct Case {
        const char* name;
        std::vector<At> events;
        int division;
        float time, duration;
        NoteDataType type;
    };
    // At the default tempo and 480 ticks, 86 ticks last about 0.0896 s and 87 about 0.0906 s, and
    // the switch from tap to hold lies between them. A tap reports duration 0, not its real
    // length. One tempo serves the whole song: with 250000 us first, tick 480 is at 0.25 s in
    // spite of the later change. With 1000000 us at tick 2000 and division 96, tick 480 is at 480
    // / 96 = 5 s, although the note comes before the tempo event.
    const Case cases[] = {
        {"tick 960 is 1 s", {On(960, 72), Off(1000, 72)}, 480, 1.0f, 0.0f, NoteDataType::Single},
        {"86 ticks is a tap", {On(0, 72), Off(86, 72)}, 480, 0.0f, 0.0f, NoteDataType::Single},
        {"87 ticks is a hold", {On(0, 72), Off(87, 72)}, 480, 0.0f, 87 * kSpt, NoteDataType::Multi},
        {"velocity 0 ends a note", {On(480, 72), OnZero(960, 72)}, 480, 0.5f, 480 * kSpt, NoteDataType::Multi},
        {"first tempo wins",
         {Tempo(0, 250000), On(480, 72), Tempo(480, 1000000), Off(960, 72)},
         480,
         0.25f,
         0.25f,
         NoteDataType::Multi},
        {"tempo late in the song still wins",
         {On(480, 72), Off(960, 72), Tempo(2000, 1000000)},
         96,
         5.0f,
         5.0f,
         NoteDataType::Multi},
        {"same start and end", {On(100, 72), Off(100, 72)}, 480, 100 * kSpt, 0.0f, NoteDataType::Single},
    };
    for (const auto& c : cases) {
        const auto out = Generate(Midi({Events(c.events)}, c.division), Difficulty::Easy);
        ASSERT_EQ(out.notes.size(), 1u) << c.name;
        const auto& n = out.notes[0];
        EXPECT_FLOAT_EQ(n.timeAppear, c.time) << c.name;
        EXPECT_FLOAT_EQ(n.duration, c.duration) << c.name;
        EXPECT_EQ(n.type, c.type) << c.name;
        EXPECT_EQ(n.nodeID, 72);
        EXPECT_EQ(n.stringIndex, 0);
        EXPECT_EQ(n.noteOrder, 0);
        EXPECT_FALSE(n.isSlash);
        EXPECT_FALSE(n.isShake);
        EXPECT_EQ(n.numberNoteID, 0);
    }
}

TEST(ContentNoteGeneratorTest, PairingIsLastInFirstOutAndListFollowsNoteOffs) {
    // The expected note in ticks; the loop below converts it to seconds with kSpt.
    struct Expect {
        std::uint32_t onTick;
        int note;
        std::uint32_t held;
    };
    struct Case {
        const char* name;
        std::vector<Bytes> tracks;
        std::vector<Expect> want;
    };
    // In the stacked case the note-off at 20 closes the note-on at 10, giving 10 ticks, and the
    // one at 30 closes the note-on at 0, giving 30. The list is ordered by note-offs, so the later
    // start comes first. In the merged case the two note-offs at tick 960 are in different tracks
    // and are expected in track order: 74, then 76.
    const Case cases[] = {
        {"stacked same note", {Events({On(0, 72), On(10, 72), Off(20, 72), Off(30, 72)})}, {{10, 72, 10}, {0, 72, 30}}},
        {"long note closes after short ones",
         {Events({On(0, 73), On(100, 74), Off(200, 74), On(300, 75), Off(400, 75), Off(1000, 73)})},
         {{100, 74, 100}, {300, 75, 100}, {0, 73, 1000}}},
        {"note-on without note-off gives nothing", {Events({On(0, 72), On(50, 74), Off(60, 74)})}, {{50, 74, 10}}},
        {"channels share the stacks", {Events({On(0, 72, 3), Off(200, 72, 9)})}, {{0, 72, 200}}},
        {"tracks are merged before pairing",
         {Events({Tempo(0, 500000), On(0, 72), On(480, 76)}), Events({On(240, 74), Off(480, 72), Off(960, 74)}),
          Events({Off(960, 76)})},
         {{0, 72, 480}, {240, 74, 720}, {480, 76, 480}}},
    };
    for (const auto& c : cases) {
        // Assembled by hand because Midi takes an initializer_list, which cannot be made from the
        // vector in a case.
        Bytes midi = Header(c.tracks.size() > 1 ? 1 : 0, int(c.tracks.size()), 480);
        for (const auto& t : c.tracks) {
            auto chunk = Track(t);
            midi.insert(midi.end(), chunk.begin(), chunk.end());
        }
        const auto out = Generate(midi, Difficulty::Easy);
        ASSERT_EQ(out.notes.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const auto& n = out.notes[i];
            EXPECT_FLOAT_EQ(n.timeAppear, kSpt * float(c.want[i].onTick)) << c.name << " #" << i;
            EXPECT_EQ(n.nodeID, c.want[i].note) << c.name << " #" << i;
            EXPECT_EQ(n.stringIndex, c.want[i].note % 12) << c.name << " #" << i;
            // Follows the hold threshold: 86 ticks or fewer count as a tap with duration 0, so the
            // stacked notes held for 10 and 30 ticks both expect 0.
            EXPECT_FLOAT_EQ(n.duration, c.want[i].held > 86 ? kSpt * float(c.want[i].held) : 0.0f) << c.name << " #" << i;
            // The order number is the position in the finished list, not the order of the
            // note-ons.
            EXPECT_EQ(n.noteOrder, int(i)) << c.name;
        }
    }
}

TEST(ContentNoteGeneratorTest, EachDifficultyGetsItsOwnNotes) {
    // One note per range plus notes outside every range (which count as Easy).
    std::vector<At> events;
    std::uint32_t tick = 0;
    // Each note ends 10 ticks after it starts and the next starts 10 ticks later, so nothing
    // overlaps and the note-off order equals this list's order. The expected lists below rely on
    // that.
    for (int note : {60, 64, 72, 76, 84, 88, 96, 100, 102, 120, 124, 103, 59, 0, 127}) {
        events.push_back(On(tick, note));
        events.push_back(Off(tick + 10, note));
        tick += 20;
    }
    const Bytes midi = Midi({Events(events)});
    struct Case {
        Difficulty difficulty;
        std::vector<int> notes;
    };
    // Together the five real difficulties take all 15 notes, each note once. NUM_TYPE is the count
    // and not a difficulty, so it matches no note.
    const Case cases[] = {
        {Difficulty::SuperEasy, {60, 64}},      {Difficulty::Easy, {72, 76, 103, 59, 0, 127}}, {Difficulty::Normal, {84, 88}},
        {Difficulty::Advanced, {96, 100, 102}}, {Difficulty::SuperHard, {120, 124}},           {Difficulty::NUM_TYPE, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        for (const auto& n : Generate(midi, c.difficulty).notes) got.push_back(n.nodeID);
        EXPECT_EQ(got, c.notes) << int(c.difficulty);
    }

    // Notes 10 and 110 lie outside every band, so both go to Easy and the other difficulties get
    // nothing.
    const Bytes outside = Midi({Events({On(0, 10), Off(5, 10), On(5, 110), Off(9, 110)})});
    EXPECT_EQ(Generate(outside, Difficulty::Easy).notes.size(), 2u);
    for (auto d : {Difficulty::SuperEasy, Difficulty::Normal, Difficulty::Advanced, Difficulty::SuperHard}) {
        const auto out = Generate(outside, d);
        EXPECT_TRUE(out.notes.empty());
        // An empty list is still a success, so completion is reported once.
        EXPECT_EQ(out.completeCalls, 1);
    }
}

TEST(ContentNoteGeneratorTest, CallbacksOnSuccess) {
    // No track has a note, yet the run finishes normally: one progress call with 1.0, then one
    // completion with an empty list.
    const auto tempoOnly = Generate(Midi({Events({Tempo(0, 400000)}), Events({Tempo(10, 300000)})}), Difficulty::Easy);
    EXPECT_TRUE(tempoOnly.notes.empty());
    EXPECT_EQ(tempoOnly.progressCalls, 1);
    EXPECT_FLOAT_EQ(tempoOnly.progress, 1.0f);
    EXPECT_EQ(tempoOnly.completeCalls, 1);
    EXPECT_TRUE(tempoOnly.errors.empty());

    // Only the 14-byte header, declaring zero tracks; this too completes with an empty list.
    const auto zeroTracks = Generate(Header(1, 0, 480), Difficulty::Easy);
    EXPECT_EQ(zeroTracks.completeCalls, 1);
    EXPECT_TRUE(zeroTracks.notes.empty());

    // Every callback may be absent.
    EXPECT_NO_THROW(ContentNoteGenerator().GenerateNotes(std::any(Midi({Events({On(0, 72), Off(1, 72)})})), Difficulty::Easy,
                                                         nullptr, nullptr, nullptr));
}

TEST(ContentNoteGeneratorTest, EmptyContentWarnsAndReportsTheError) {
    std::vector<std::string> warnings;
    // The sink is global and this one refers to the local vector, so it has to be reset before the
    // test ends.
    content::SetContentLogSink([&](content::ContentLogLevel level, std::string_view text) {
        if (level == content::ContentLogLevel::Warning) warnings.emplace_back(text);
    });
    // A source without a value and an empty byte array must be treated alike: one error text, and
    // neither progress nor completion.
    for (const std::any& source : {std::any(), std::any(Bytes{})}) {
        const auto out = Generate(source, Difficulty::Easy);
        EXPECT_EQ(out.errors, std::vector<std::string>{"MIDI file is empty"});
        EXPECT_EQ(out.progressCalls + out.completeCalls, 0);
    }
    EXPECT_NO_THROW(ContentNoteGenerator().GenerateNotes(std::any(), Difficulty::Easy, nullptr, nullptr, nullptr));
    content::SetContentLogSink(nullptr);
    // Two warnings come from the loop and the third from the call without callbacks, so the
    // warning does not depend on an error callback being present.
    EXPECT_EQ(warnings, std::vector<std::string>(3, "Trying to parse note data from empty MIDI content, stopping progress..."));
}

TEST(ContentNoteGeneratorTest, FailuresReachTheCallerWithoutCallbacks) {
    // The tag only carries the expected exception type. Its value is never compared, so texts such
    // as "x" have no meaning.
    const auto expectThrow = [](const std::any& source, auto tag) {
        Outcome out;
        using Expected = decltype(tag);
        EXPECT_THROW(out = Generate(source, Difficulty::Easy), Expected);
        EXPECT_EQ(out.progressCalls + out.completeCalls + int(out.errors.size()), 0);
    };
    // An unpaired note-off: never-seen note, then a seen note whose stack is empty.
    expectThrow(std::any(Midi({Events({Off(0, 72)})})), std::out_of_range("x"));
    // The note-off at 5 takes the only open note-on, so the one at 9 finds the stack for 72 empty.
    expectThrow(std::any(Midi({Events({On(0, 72), Off(5, 72), Off(9, 72)})})), std::out_of_range("x"));
    // Also for a difficulty that would never list the note.
    EXPECT_THROW(Generate(Midi({Events({Off(0, 120)})}), Difficulty::Easy), std::out_of_range);
    // Not a byte array.
    expectThrow(std::any(std::string("MThd")), std::bad_any_cast());
    // The content must be held as exactly the byte vector type; other types in the std::any are
    // not converted.
    expectThrow(std::any(42), std::bad_any_cast());
    // Reader failure, unchanged.
    expectThrow(std::any(B({'n', 'o', 'p', 'e'})), MidiLoadError("x"));
    // Times cannot be computed: no ticks per quarter note, or a tempo of 0.
    expectThrow(std::any(Midi({Events({On(0, 72), Off(5, 72)})}, 0)), std::domain_error("x"));
    // A set top bit in the division means SMPTE time in the MIDI format, so there is no count of
    // ticks per quarter note to work with.
    expectThrow(std::any(Midi({Events({On(0, 72), Off(5, 72)})}, 0x8000)), std::domain_error("x"));
    // With a tempo of 0 every tick would last 0 seconds; this is reported as an error like the bad
    // divisions.
    expectThrow(std::any(Midi({Events({Tempo(0, 0), On(0, 72), Off(5, 72)})})), std::domain_error("x"));
}

// Compares the encrypted route with the generator run directly on the plain MIDI bytes, for every
// difficulty, and then checks a few fixed values so that both routes cannot be wrong in the same
// way unnoticed.
TEST(NoteGenerationTest, LoadFileContentDecryptsAndGenerates) {
    const auto midi = ReadAll(Fixture("two_tracks.mid"));
    const auto noteFile = content::ContentEncryptor::EnCryptContentFile(midi);
    // NUM_TYPE ends the loop, so a difficulty added before it is covered without a change here.
    for (int d = 0; d < int(Difficulty::NUM_TYPE); ++d) {
        std::vector<NoteData> viaFile;
        int calls = 0;
        NoteGeneration::LoadFileContent(
            noteFile, Difficulty(d),
            [&](const std::vector<NoteData>& notes) {
                ++calls;
                viaFile = notes;
            },
            [&](const std::string& text) { ADD_FAILURE() << text; });
        EXPECT_EQ(calls, 1);
        const auto plain = Generate(midi, Difficulty(d)).notes;
        ASSERT_EQ(viaFile.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // Exact equality is meant for the floats here: both routes should do the same
            // arithmetic on the same bytes.
            EXPECT_EQ(viaFile[i].timeAppear, plain[i].timeAppear);
            EXPECT_EQ(viaFile[i].nodeID, plain[i].nodeID);
            EXPECT_EQ(viaFile[i].duration, plain[i].duration);
        }
    }
    // The fixture: Easy has a held 72 from 0 to 0.25 s and a tap on 74 at 1 s.
    std::vector<NoteData> easy;
    // The error callback may be absent while the notes callback is given.
    NoteGeneration::LoadFileContent(
        noteFile, Difficulty::Easy, [&](const auto& n) { easy = n; }, nullptr);
    ASSERT_EQ(easy.size(), 2u);
    EXPECT_FLOAT_EQ(easy[0].duration, 0.25f);
    EXPECT_EQ(easy[1].type, NoteDataType::Single);
    EXPECT_FLOAT_EQ(easy[1].timeAppear, 1.0f);
    EXPECT_NO_THROW(NoteGeneration::LoadFileContent(noteFile, Difficulty::Easy, nullptr, nullptr));
}

TEST(NoteGenerationTest, LoadFileContentFailures) {
    const auto noteFile = content::ContentEncryptor::EnCryptContentFile(ReadAll(Fixture("two_tracks.mid")));
    // Shared by both callbacks, so a single zero check covers the notes and the error text.
    int callbacks = 0;
    const auto notes = [&](const std::vector<NoteData>&) { ++callbacks; };
    const auto error = [&](const std::string&) { ++callbacks; };
    // Three bytes short leaves a length that is not a multiple of 16, so decryption fails before
    // any MIDI is read.
    const Bytes truncated(noteFile.begin(), noteFile.end() - 3);
    EXPECT_THROW(NoteGeneration::LoadFileContent(truncated, Difficulty::Easy, notes, error), content::ContentDecryptError);
    EXPECT_THROW(NoteGeneration::LoadFileContent({}, Difficulty::Easy, notes, error), content::ContentDecryptError);
    // This one decrypts correctly and fails only in the MIDI reader, so the exception type shows
    // which stage refused the file.
    const auto notMidi = content::ContentEncryptor::EnCryptContentFile(B({'R', 'I', 'F', 'F', 0, 0}));
    EXPECT_THROW(NoteGeneration::LoadFileContent(notMidi, Difficulty::Easy, notes, error), MidiLoadError);
    EXPECT_EQ(callbacks, 0);

    // Encrypted empty content decrypts to nothing: the error text, no list.
    const auto empty = content::ContentEncryptor::EnCryptContentFile(Bytes{});
    std::vector<std::string> errors;
    // Empty content logs a warning; this sink swallows it to keep the test output quiet until the
    // reset below.
    content::SetContentLogSink([](content::ContentLogLevel, std::string_view) {});
    NoteGeneration::LoadFileContent(empty, Difficulty::Easy, notes, [&](const std::string& t) { errors.push_back(t); });
    content::SetContentLogSink(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"MIDI file is empty"});
    // The error text went to its own lambda here, so this count shows that the notes callback was
    // not called.
    EXPECT_EQ(callbacks, 0);
}

} // namespace
