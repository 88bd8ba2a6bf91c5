// BinaryContentFile: loading the header and the track list, merging tracks, event queries.
// Track chunks and their events are decoded in binary_content_track_reader.cpp.
#include "content/binary_content_file.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace com::Brindle::Synth::BinaryContent {
namespace {

std::uint16_t ReadBE16(std::span<const std::uint8_t> b) { return static_cast<std::uint16_t>((b[0] << 8) | b[1]); }

template <typename List>
void AddUnique(List& into, std::uint8_t value) {
    if (std::find(into.begin(), into.end(), value) == into.end()) into.push_back(value);
}

// At most how many events the next trackCount chunks hold. Every event moves the read position
// on by at least two bytes (a delta time and one more), so a chunk of L bytes holds at most
// (L + 1) / 2. Stops at the first chunk the reader will reject; it only sizes a reservation.
std::size_t EventBound(std::span<const std::uint8_t> rest, int trackCount) {
    std::size_t bound = 0;
    for (int i = 0; i < trackCount && rest.size() >= 8; ++i) {
        if (std::memcmp(rest.data(), "MTrk", 4) != 0 || rest[4] >= 0x80) break;
        const std::size_t length =
            (std::size_t{rest[4]} << 24) | (std::size_t{rest[5]} << 16) | (std::size_t{rest[6]} << 8) | std::size_t{rest[7]};
        if (length > rest.size() - 8) break;
        bound += (length + 1) / 2;
        rest = rest.subspan(8 + length);
    }
    return bound;
}

} // namespace

BinaryContentFile::BinaryContentFile(std::span<const std::uint8_t> bytes) {
    ContentStream stream(bytes);
    try {
        loadStream(stream);
    } catch (...) {
        stream.Close();
        std::throw_with_nested(MidiLoadError("Midi Failed to Load!"));
    }
    stream.Close();
}

void BinaryContentFile::loadStream(ContentStream& stream) {
    try {
        LoadFrom(stream);
    } catch (...) {
        // Tracks read before the failure have no events yet: hand back no half-built track list.
        tracks.clear();
        events_.clear();
        throw;
    }
}

void BinaryContentFile::LoadFrom(ContentStream& stream) {
    combinedTrack.reset();
    tracks.clear();
    events_.clear();
    mheader = BinaryContentHeader{};

    const auto tag = stream.Read(4);
    if (tag.size() != 4 || std::memcmp(tag.data(), "MThd", 4) != 0) throw BinaryContentError("Not a valid midi file!");
    stream.ReadExact(4); // chunk length: six header bytes are assumed
    const auto format = static_cast<std::int16_t>(ReadBE16(stream.ReadExact(2)));
    const auto trackCount = static_cast<std::int16_t>(ReadBE16(stream.ReadExact(2)));
    const std::uint16_t division = ReadBE16(stream.ReadExact(2));

    mheader.setMidiFormat(format);
    mheader.deltaTicksPerQuarterNote = division & 0x7FFF;
    mheader.TimeFormat = (division & 0x8000) != 0 ? BinaryContentHelper::MidiTimeFormat::FamesPerSecond
                                                  : BinaryContentHelper::MidiTimeFormat::TicksPerBeat;
    if (trackCount < 0) throw BinaryContentError("Negative track count");
    if (trackCount < 1) return;

    // Each track chunk needs at least 8 bytes, so a count the data cannot hold reserves no more.
    tracks.reserve(std::min<std::size_t>(static_cast<std::size_t>(trackCount), stream.Remaining() / 8 + 1));
    events_.reserve(EventBound(stream.Rest(), trackCount));
    std::vector<std::size_t> firstEvent;
    firstEvent.reserve(tracks.capacity() + 1);
    for (int i = 0; i < trackCount; ++i) {
        firstEvent.push_back(events_.size());
        tracks.push_back(ReadTrack(stream));
    }
    firstEvent.push_back(events_.size());

    // The block has stopped growing, so its addresses are final.
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        auto& pointers = tracks[t].midiEvents;
        pointers.reserve(firstEvent[t + 1] - firstEvent[t]);
        for (std::size_t e = firstEvent[t]; e < firstEvent[t + 1]; ++e) pointers.push_back(&events_[e]);
    }
}

void BinaryContentFile::CombineTracks() {
    if (tracks.size() < 2) return;

    BinaryContentTrack merged;
    std::size_t eventCount = 0;
    for (const auto& track : tracks) {
        for (auto p : track.programs) AddUnique(merged.programs, p);
        for (auto p : track.drumPrograms) AddUnique(merged.drumPrograms, p);
        merged.notesPlayed += track.notesPlayed;
        eventCount += track.midiEvents.size();
    }

    // Each track's run is already in tick order (deltaTimeFromStart is the running sum of the
    // deltas as read), so merging adjacent runs stably gives the order of tick buckets: same tick
    // -> track order, then file order within the track. Bottom-up, one scratch buffer.
    std::vector<BinaryContentEvent*> order;
    order.reserve(eventCount);
    std::vector<std::size_t> runStarts;
    runStarts.reserve(tracks.size() + 1);
    for (const auto& track : tracks) {
        runStarts.push_back(order.size());
        order.insert(order.end(), track.midiEvents.begin(), track.midiEvents.end());
    }
    runStarts.push_back(order.size());
    const auto byTick = [](const BinaryContentEvent* a, const BinaryContentEvent* b) {
        return a->deltaTimeFromStart < b->deltaTimeFromStart;
    };
    if (runStarts.size() > 2) {
        std::vector<BinaryContentEvent*> scratch(order.size());
        while (runStarts.size() > 2) {
            std::vector<std::size_t> next;
            next.reserve(runStarts.size() / 2 + 2);
            std::size_t r = 0;
            for (; r + 2 < runStarts.size(); r += 2) {
                std::merge(order.begin() + static_cast<std::ptrdiff_t>(runStarts[r]),
                           order.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 2]),
                           scratch.begin() + static_cast<std::ptrdiff_t>(runStarts[r]), byTick);
                next.push_back(runStarts[r]);
            }
            if (r + 1 < runStarts.size()) { // an odd run left over moves as it is
                std::copy(order.begin() + static_cast<std::ptrdiff_t>(runStarts[r]), order.end(),
                          scratch.begin() + static_cast<std::ptrdiff_t>(runStarts[r]));
                next.push_back(runStarts[r]);
            }
            next.push_back(order.size());
            runStarts = std::move(next);
            order.swap(scratch);
        }
    }

    std::uint64_t previous = 0;
    for (auto* event : order) {
        // Consecutive merged events are never further apart than one event's own delta, so this fits.
        event->sampleTime = static_cast<std::uint32_t>(event->deltaTimeFromStart - previous);
        merged.totalTime += event->sampleTime;
        previous = event->deltaTimeFromStart;
    }
    merged.midiEvents = std::move(order);
    combinedTrack = std::move(merged);
}

BinaryContentTrack* BinaryContentFile::CombinedTrack() {
    if (!combinedTrack) CombineTracks();
    return combinedTrack ? &*combinedTrack : nullptr;
}

void BinaryContentFile::MicroSecondsPerQuarterNote(std::uint32_t value) {
    if (value == 0) throw std::domain_error("Tempo of 0 microseconds per quarter note");
    MPQN = value;
    BPM = 60000000u / value;
}

std::vector<BinaryContentEvent*> BinaryContentFile::getAllMidiEventsofType(BinaryContentHelper::MidiChannelEvent eventChannelType,
                                                                           BinaryContentHelper::MidiMetaEvent eventMetaType,
                                                                           bool isRequireOriginal) const {
    std::vector<BinaryContentEvent*> found;
    const auto collect = [&](const BinaryContentTrack& track) {
        for (auto* event : track.midiEvents) {
            if (event->midiChannelEvent == eventChannelType && event->midiMetaEvent == eventMetaType) found.push_back(event);
        }
    };
    if (combinedTrack && !isRequireOriginal) {
        collect(*combinedTrack);
    } else {
        for (const auto& track : tracks) collect(track);
    }
    return found;
}

} // namespace com::Brindle::Synth::BinaryContent
