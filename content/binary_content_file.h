// A Standard MIDI File read from bytes into a header, tracks and events, with an optional
// merge of all tracks into one time-ordered sequence. Reads the subset the note files use:
// MThd then MTrk chunks only, one-byte meta lengths, system-exclusive data skipped.
// Loading either succeeds whole or throws MidiLoadError ("Midi Failed to Load!") with the first
// failure nested inside (std::rethrow_if_nested). No tempo map: one tempo is picked by the caller.
// Damaged input: a track chunk claiming more bytes than the file holds is rejected (never padded);
// a data byte where a status is due, with no status to reuse yet, is kept as one event with both
// kinds None and stepped over, so reading always moves forward.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "content/binary_content_event.h"
#include "content/binary_content_header.h"
#include "content/binary_content_track.h"
#include "content/content_stream.h"

namespace com::Brindle::Synth::BinaryContent {

// A failure inside the reader ("Not a valid midi file!", "Invalid track!", "Invalid Var Int", ...).
class BinaryContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the constructor throws; the failure that stopped loading is nested inside.
class MidiLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryContentFile {
public:
    // Reads the whole file; tracks are not merged here. Throws MidiLoadError.
    explicit BinaryContentFile(std::span<const std::uint8_t> bytes);

    // Events are shared between tracks by address, so a copy would alias; moves keep them valid.
    BinaryContentFile(const BinaryContentFile&) = delete;
    BinaryContentFile& operator=(const BinaryContentFile&) = delete;
    BinaryContentFile(BinaryContentFile&&) = default;
    BinaryContentFile& operator=(BinaryContentFile&&) = default;

    // Reads header and tracks from the stream, replacing what was loaded. Throws BinaryContentError
    // and then holds no tracks.
    void loadStream(ContentStream& stream);

    // Decodes the variable-length number at data[index]; count gets the bytes used (1-4).
    static std::uint32_t ReadDeltaTime(std::span<const std::uint8_t> data, std::size_t index, std::uint16_t& count);
    static std::uint8_t GetChannel(std::uint8_t status) { return status & 0x0F; }

    // Merges the tracks into combinedTrack (nothing with fewer than two tracks), ordered by
    // absolute tick, then track, then file order. Rewrites each event's sampleTime to its delta in
    // the merged sequence; deltaTime and deltaTimeFromStart stay as read.
    void CombineTracks();

    // The merged track, merging first when it is absent; null for files with fewer than two tracks.
    BinaryContentTrack* CombinedTrack();
    const BinaryContentHeader& MidiHeader() const { return mheader; }

    std::uint32_t MicroSecondsPerQuarterNote() const { return MPQN; }
    // Also sets BPM = 60000000 / value. A value of 0 has no BPM and throws std::domain_error.
    void MicroSecondsPerQuarterNote(std::uint32_t value);

    // The events of exactly these two kinds: from the merged track when it exists and
    // isRequireOriginal is false, otherwise from every track in file order. Never merges.
    std::vector<BinaryContentEvent*> getAllMidiEventsofType(BinaryContentHelper::MidiChannelEvent eventChannelType,
                                                            BinaryContentHelper::MidiMetaEvent eventMetaType,
                                                            bool isRequireOriginal) const;

    std::uint32_t BPM = 120;
    std::uint32_t MPQN = 500000;
    BinaryContentHeader mheader;
    std::vector<BinaryContentTrack> tracks;
    std::optional<BinaryContentTrack> combinedTrack;

private:
    void LoadFrom(ContentStream& stream);
    // Reads one MTrk chunk; its events are appended to events_ (the track's pointers are set later).
    BinaryContentTrack ReadTrack(ContentStream& stream);
    void ReadTrackEvents(std::span<const std::uint8_t> data, BinaryContentTrack& track);

    // Owner of every event: one block for the whole file, tracks one after another in file order.
    // Reserved up front from the chunk lengths, and pointed into only once every track is read.
    std::vector<BinaryContentEvent> events_;
};

} // namespace com::Brindle::Synth::BinaryContent
