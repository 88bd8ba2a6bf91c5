// Decoding of one MTrk chunk into events: delta times, running status, channel events,
// system-exclusive skipping and the meta events the note files carry.
// Every read is bounds-checked against the chunk; every event moves the position forward.
#include <algorithm>
#include <cstring>

#include "content/binary_content_file.h"
#include "content/utf8_text.h"

namespace com::Brindle::Synth::BinaryContent {
namespace {

using Channel = BinaryContentHelper::MidiChannelEvent;
using Meta = BinaryContentHelper::MidiMetaEvent;

// Turns the bytes of one track chunk into events: ReadTrack checks the tag and length, then hands
// exactly that many bytes to ReadTrackEvents, which loops over delta time, status and payload.
// Each decoder gets the position S and returns where the next delta time begins, so only that loop
// moves through the chunk. Reads go through this view, and one past its end throws, which abandons
// the whole load. Events are appended to the file's shared events_ block, while counters, programs
// and texts go into the track, whose event pointers LoadFrom fills in later.
class TrackData {
public:
    explicit TrackData(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    std::uint8_t At(std::size_t i) const {
        if (i >= data_.size()) throw BinaryContentError("Unexpected end of track data");
        return data_[i];
    }
    std::span<const std::uint8_t> Bytes(std::size_t from, std::size_t count) const {
        // Comparing count with the space left cannot wrap around as from + count could, and the
        // first test keeps the subtraction from going below zero. A from equal to the size passes
        // with a count of 0, so an empty text may end the chunk.
        if (from > data_.size() || count > data_.size() - from) throw BinaryContentError("Unexpected end of track data");
        return data_.subspan(from, count);
    }

private:
    // Non-owning: the chunk's bytes must outlive this object.
    std::span<const std::uint8_t> data_;
};

// ReadTrackEvents starts both lists with 0, so a change to program 0 adds nothing: changes 5, 0, 5
// leave {0, 5}.
void AddProgram(std::vector<std::uint8_t>& list, std::uint8_t program) {
    if (std::find(list.begin(), list.end(), program) == list.end()) list.push_back(program);
}

// Channel event with status `status` at S; returns where the next event starts.
std::size_t DecodeChannelEvent(const TrackData& data, std::size_t s, std::uint8_t status, BinaryContentEvent& ev,
                               BinaryContentTrack& track) {
    const std::uint8_t ch = BinaryContentFile::GetChannel(status);
    ev.channel = ch;
    ev.Parameters[0] = std::uint32_t{ch};
    // Under running status S is the last delta byte, so S + 1 is still the first data byte. The
    // status comes in as an argument because the byte at S may not be one.
    const std::uint8_t first = data.At(s + 1);
    ev.parameter1 = first;
    // These two kinds carry one data byte and must return before a second is read; otherwise the
    // next event's delta time would be swallowed, or the read would throw at the chunk's end.
    switch (status & 0xF0) {
        case 0xC0:
            ev.midiChannelEvent = Channel::Program_Change;
            ev.Parameters[1] = std::uint32_t{first};
            AddProgram(ch == 9 ? track.drumPrograms : track.programs, first);
            return s + 2;
        case 0xD0: ev.midiChannelEvent = Channel::Channel_Aftertouch; return s + 2;
        default: break;
    }
    const std::uint8_t second = data.At(s + 2);
    ev.parameter2 = second;
    switch (status & 0xF0) {
        case 0x90:
            ++track.notesPlayed;
            // Velocity 0 is a release by MIDI convention, so 90 3C 00 becomes Note_Off of note 60
            // and GenerateNotes can pair it with the earlier Note_On.
            ev.midiChannelEvent = second == 0 ? Channel::Note_Off : Channel::Note_On;
            ev.Parameters[1] = std::uint32_t{first};
            ev.Parameters[2] = std::uint32_t{second};
            break;
        case 0x80:
            ev.midiChannelEvent = Channel::Note_Off;
            ev.Parameters[1] = std::uint32_t{first};
            ev.Parameters[2] = std::uint32_t{second};
            break;
        case 0xA0: ev.midiChannelEvent = Channel::Note_Aftertouch; break;
        case 0xB0:
            ev.midiChannelEvent = Channel::Controller;
            ev.Parameters[1] = std::uint32_t{first};
            ev.Parameters[2] = std::uint32_t{second};
            break;
        // Only 0xE0 gets here: the caller passes statuses 0x80 to 0xEF, and 0xC0 and 0xD0 have
        // already returned.
        default: // 0xE0
            ev.midiChannelEvent = Channel::Pitch_Bend;
            // The low seven bits come first. Data bytes 00 40 give 64 * 128 - 8192 = 0, the
            // centre; 00 00 gives -1.0 and 7F 7F gives 8191 / 8192, just under 1.
            ev.Parameters[1] = ((second * 128.0 + first) - 8192.0) / 8192.0;
            break;
    }
    return s + 3;
}

// Meta event: type at S+1, one-byte length N at S+2, payload from S+3.
std::size_t DecodeMetaEvent(const TrackData& data, std::size_t s, BinaryContentEvent& ev, BinaryContentTrack& track) {
    const std::uint8_t type = data.At(s + 1);
    const std::uint8_t n = data.At(s + 2);
    const std::size_t payload = s + 3;
    // Called only by the kinds that carry text; it throws when fewer than n bytes are left.
    const auto text = [&] { return DecodeUtf8(data.Bytes(payload, n)); };
    switch (type) {
        case 0x00: ev.midiMetaEvent = Meta::Sequence_Number; break;
        case 0x01:
        case 0x02:
        case 0x03: {
            ev.midiMetaEvent = type == 0x01   ? Meta::Text_Event
                               : type == 0x02 ? Meta::Copyright_Notice
                                              : Meta::Sequence_Or_Track_Name;
            ev.parameter1 = n;
            ev.Parameters[0] = std::uint32_t{n};
            std::string value = text();
            // Copied before the move below empties value; a later name in the same track replaces
            // an earlier one.
            if (type == 0x03) track.trackName = value;
            ev.Parameters[1] = std::move(value);
            break;
        }
        case 0x04:
            ev.midiMetaEvent = Meta::Instrument_Name;
            ev.Parameters[0] = text();
            break;
        case 0x05:
        case 0x06: {
            ev.midiMetaEvent = type == 0x05 ? Meta::Lyric_Text : Meta::Marker_Text;
            std::string value = text();
            (type == 0x05 ? track.lyricText : track.markerText) = value;
            ev.Parameters[0] = std::move(value);
            break;
        }
        case 0x07:
            ev.midiMetaEvent = Meta::Cue_Point;
            ev.Parameters[0] = text();
            break;
        case 0x20:
            ev.midiMetaEvent = Meta::Midi_Channel_Prefix_Assignment;
            ev.parameter1 = n;
            ev.Parameters[0] = std::uint32_t{n};
            ev.Parameters[1] = std::uint32_t{data.At(payload)};
            return s + 4;
        case 0x2F: ev.midiMetaEvent = Meta::End_of_Track; return s + 3;
        case 0x51: {
            ev.midiMetaEvent = Meta::Tempo;
            ev.Parameters[4] = std::uint32_t{n};
            const auto b = data.Bytes(payload, 3);
            // Big-endian microseconds per quarter note: 07 A1 20 gives 500000, which is 120 BPM.
            // GenerateNotes reads this slot as std::uint32_t, so the stored type matters.
            ev.Parameters[0] = (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | std::uint32_t{b[2]};
            return s + 6;
        }
        case 0x54:
        case 0x58:
        case 0x59: {
            ev.midiMetaEvent = type == 0x54 ? Meta::Smpte_Offset : type == 0x58 ? Meta::Time_Signature : Meta::Key_Signature;
            // Slots 0 to 3 take at most four bytes: a time signature 04 02 18 08 gives 4, 2, 24,
            // 8, and the fifth byte of an SMPTE offset is dropped. The return at the end still
            // steps over all n.
            const std::size_t keep = std::min<std::size_t>(n, 4);
            for (std::size_t i = 0; i < keep; ++i) ev.Parameters[i] = std::uint32_t{data.At(payload + i)};
            break;
        }
        case 0x7F: {
            ev.midiMetaEvent = Meta::Sequencer_Specific_Event;
            ev.Parameters[4] = std::uint32_t{n};
            const auto b = data.Bytes(payload, n);
            // Copied, because the span only points into the bytes given to the loader, while the
            // event lives on with the file object.
            ev.Parameters[0] = std::vector<std::uint8_t>(b.begin(), b.end());
            break;
        }
        default: break; // unknown meta type: both kinds stay None
    }
    // Payloads that were not decoded are stepped over by the same n, so an unknown type does not
    // upset the events after it.
    return payload + n;
}

// Variable-length number at data[index], at most 4 bytes; count gets the bytes used.
inline std::uint32_t ReadVarInt(const TrackData& data, std::size_t index, std::uint16_t& count) {
    std::uint32_t value = 0;
    for (std::uint16_t i = 0; i < 4; ++i) {
        const std::uint8_t b = data.At(index + i);
        // Seven bits per byte, highest group first: 81 48 gives (1 << 7) | 72 = 200 with count 2.
        // Four bytes fill at most 28 bits, so the shift loses nothing.
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80) == 0) {
            count = static_cast<std::uint16_t>(i + 1);
            return value;
        }
    }
    throw BinaryContentError("Invalid Var Int");
}

} // namespace

// Throws BinaryContentError when the data ends inside the number or its fourth byte still has the
// top bit set; count is then left unchanged.
std::uint32_t BinaryContentFile::ReadDeltaTime(std::span<const std::uint8_t> data, std::size_t index, std::uint16_t& count) {
    return ReadVarInt(TrackData(data), index, count);
}

BinaryContentTrack BinaryContentFile::ReadTrack(ContentStream& stream) {
    const auto tag = stream.Read(4);
    // The size is tested first, since memcmp would read past a tag cut short by the end of the
    // file.
    if (tag.size() != 4 || std::memcmp(tag.data(), "MTrk", 4) != 0) throw BinaryContentError("Invalid track!");
    const auto len = stream.ReadExact(4);
    // A length of 0x80000000 or more turns negative here and is rejected below; EventBound stops
    // at the same lengths.
    const auto length = static_cast<std::int32_t>((std::uint32_t{len[0]} << 24) | (std::uint32_t{len[1]} << 16) |
                                                  (std::uint32_t{len[2]} << 8) | std::uint32_t{len[3]});
    if (length < 0) throw BinaryContentError("Negative track length");
    // A chunk that claims more bytes than the file holds is a damaged file, not zero padding.
    if (static_cast<std::size_t>(length) > stream.Remaining()) {
        throw BinaryContentError("Track chunk runs past the end of the file");
    }
    BinaryContentTrack track;
    ReadTrackEvents(stream.ReadExact(static_cast<std::size_t>(length)), track);
    return track;
}

void BinaryContentFile::ReadTrackEvents(std::span<const std::uint8_t> bytes, BinaryContentTrack& track) {
    const TrackData data(bytes);
    track.programs.assign(1, 0);
    track.drumPrograms.assign(1, 0);

    std::size_t pos = 0;
    // 64 bits wide because one delta can reach 0x0FFFFFFF, and seventeen of those already overflow
    // 32 bits.
    std::uint64_t ticks = 0;
    int lastStatus = -1; // forgotten at the start of each track
    while (pos < data.size()) {
        // The reference holds only while nothing else is appended to events_ in this round. The
        // record is added before its bytes are decoded, so a throw leaves a partial one, which
        // loadStream clears.
        BinaryContentEvent& ev = events_.emplace_back();
        std::uint16_t count = 0;
        const std::uint32_t delta = ReadVarInt(data, pos, count);
        ev.sampleTime = delta;
        ev.deltaTime = delta;
        ticks += delta;
        ev.deltaTimeFromStart = ticks;
        track.totalTime += delta;

        const std::size_t at = pos + count;
        // A lone delta time at the chunk's end throws here after its record was added, which is
        // why EventBound rounds up with (L + 1) / 2.
        const std::uint8_t b = data.At(at);
        std::size_t s = 0;
        if (b >= 0x80) {
            lastStatus = b;
            s = at;
        } else if (lastStatus < 0) {
            // A data byte with no status to reuse: keep the event (both kinds None) and step over
            // that one byte, so a damaged track start cannot stall reading.
            pos = at + 1;
            continue;
        } else {
            // After 90 3C 40, the bytes 10 3C 00 are a delta of 16 and a release of note 60, with
            // S on the 10. A delta takes at least one byte, so at - 1 cannot go below zero.
            s = at - 1; // running status: S is the byte just before the first data byte
        }

        const auto status = static_cast<std::uint8_t>(lastStatus);
        if (status < 0xF0) {
            pos = DecodeChannelEvent(data, s, status, ev, track);
        } else if (status == 0xFF) {
            pos = DecodeMetaEvent(data, s, ev, track);
        } else {
            // System exclusive (0xF0-0xFE): skip to just after the first 0xF7.
            std::size_t i = s;
            while (data.At(i) != 0xF7) ++i;
            // With no 0xF7 left in the chunk, At throws and ends the scan.
            pos = i + 1;
        }
    }
}

} // namespace com::Brindle::Synth::BinaryContent
