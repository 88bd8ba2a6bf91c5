// Note generation from plain MIDI bytes: one pass over the merged events with a stack of
// pending note-ons per note number.
#include "content/content_note_generator.h"

#include <stdexcept>

#include "content/binary_content_file.h"
#include "content/content_log.h"

namespace com::Brindle::Data {
namespace {

namespace bc = com::Brindle::Synth::BinaryContent;
using Channel = bc::BinaryContentHelper::MidiChannelEvent;
using Meta = bc::BinaryContentHelper::MidiMetaEvent;

constexpr float kShortNoteTicks = 86.0f; // held this long or less counts as a tap, not a hold

} // namespace

Difficulty ContentNoteGenerator::GetSuitableDifficulty(std::uint8_t note) {
    for (std::size_t i = 0; i < lowestNotes.size(); ++i) {
        if (note >= lowestNotes[i] && note <= highestNotes[i]) return static_cast<Difficulty>(i);
    }
    return Difficulty::Easy;
}

void ContentNoteGenerator::GenerateNotes(const std::any& source, Difficulty difficulty, const ProgressCallback& OnProgress,
                                         const CompleteCallback& OnComplete, const ErrorCallback& OnError) const {
    const std::vector<std::uint8_t>* bytes = nullptr;
    if (source.has_value()) bytes = &std::any_cast<const std::vector<std::uint8_t>&>(source);
    if (bytes == nullptr || bytes->empty()) {
        Content::ContentLog(Content::ContentLogLevel::Warning,
                            "Trying to parse note data from empty MIDI content, stopping progress...");
        if (OnError) OnError("MIDI file is empty");
        return;
    }

    bc::BinaryContentFile file(*bytes);

    // One tempo for the whole song: the first tempo event in file order, before any merge.
    const auto tempos = file.getAllMidiEventsofType(Channel::None, Meta::Tempo, false);
    if (!tempos.empty()) file.MicroSecondsPerQuarterNote(tempos.front()->Parameters[0].Get<std::uint32_t>());

    const std::int32_t ticksPerQuarter = file.MidiHeader().deltaTicksPerQuarterNote;
    if (ticksPerQuarter == 0) {
        // Ticks cannot be turned into seconds: every time would come out infinite or NaN.
        throw std::domain_error("MIDI division of 0 ticks per quarter note");
    }
    const float secondsPerTick =
        static_cast<float>(file.MicroSecondsPerQuarterNote()) / 1000000.0f / static_cast<float>(ticksPerQuarter);

    const bc::BinaryContentTrack* walk = file.CombinedTrack();
    if (walk == nullptr && !file.tracks.empty()) walk = &file.tracks.front();

    std::vector<NoteData> notes;
    if (walk != nullptr) {
        // Pending note-ons per note number (all channels share them); seen marks numbers met at all.
        std::array<std::vector<const bc::BinaryContentEvent*>, 256> pending;
        std::array<bool, 256> seen{};
        for (const auto* ev : walk->midiEvents) {
            if (ev->midiMetaEvent != Meta::None) continue;
            const std::uint8_t note = ev->parameter1;
            if (ev->midiChannelEvent == Channel::Note_On) {
                seen[note] = true;
                pending[note].push_back(ev);
            } else if (ev->midiChannelEvent == Channel::Note_Off) {
                if (!seen[note]) throw std::out_of_range("Note-off of note " + std::to_string(note) + " with no note-on");
                auto& stack = pending[note];
                if (stack.empty())
                    throw std::out_of_range("Note-off of note " + std::to_string(note) + " with no pending note-on");
                const bc::BinaryContentEvent* on = stack.back();
                stack.pop_back();
                if (GetSuitableDifficulty(note) != difficulty) continue;
                const std::uint64_t held = ev->deltaTimeFromStart - on->deltaTimeFromStart;
                NoteData data;
                data.duration = static_cast<float>(held) <= kShortNoteTicks ? 0.0f : secondsPerTick * static_cast<float>(held);
                data.nodeID = note;
                data.type = data.duration > 0.0f ? NoteDataType::Multi : NoteDataType::Single;
                data.stringIndex = note % 12;
                data.timeAppear = secondsPerTick * static_cast<float>(on->deltaTimeFromStart);
                data.noteOrder = static_cast<std::int32_t>(notes.size());
                notes.push_back(data);
            }
        }
    }

    if (OnProgress) OnProgress(1.0f, notes);
    if (OnComplete) OnComplete(notes);
}

} // namespace com::Brindle::Data
