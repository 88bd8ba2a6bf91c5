// Load path of one catalogue song's note file: a generated 3-minute song at 120 BPM with five
// difficulty tracks (about 5000 notes, some held). Reading and generation are measured apart from
// the fixed key-derivation cost, which does not depend on the song (PBKDF2 needs three HMAC-SHA1
// blocks for 48 bytes: 3000 HMACs). minor_faults counts page faults per load: memory the heap
// hands back to the kernel and takes again costs a fault per page touched (compare a run with
// MALLOC_TRIM_THRESHOLD_ and MALLOC_MMAP_THRESHOLD_ set high, which keeps the heap warm).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <any>
#include <cstdint>
#include <vector>

#include "content/binary_content_file.h"
#include "content/content_key.h"
#include "content/content_note_generator.h"
#include "content/crypto_helper.h"
#include "content/global_key.h"
#include "content/note_generation.h"
#include "tools/notebin/content_encryptor.h"

namespace {

using namespace com::Brindle::Data;
namespace content = com::Brindle::Content;
namespace bc = com::Brindle::Synth::BinaryContent;

using Bytes = std::vector<std::uint8_t>;

void PutVarInt(Bytes& out, std::uint32_t v) {
    std::uint8_t buf[4];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
    while (n > 0) out.push_back(buf[--n]);
}

void PutTrack(Bytes& file, const Bytes& events) {
    const auto n = static_cast<std::uint32_t>(events.size());
    file.insert(file.end(),
                {'M', 'T', 'r', 'k', std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    file.insert(file.end(), events.begin(), events.end());
}

constexpr int kTicks = 480;
constexpr int kBeats = 360; // 3 minutes at 120 BPM

// Tempo track plus one track per difficulty; notes per beat grow with the difficulty.
Bytes MakeSong() {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 6, kTicks >> 8, kTicks & 0xFF};
    Bytes tempo = {0, 0xFF, 0x03, 4, 'S', 'o', 'n', 'g', 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 4, 2, 24, 8};
    tempo.insert(tempo.end(), {0x00, 0xFF, 0x2F, 0x00});
    PutTrack(file, tempo);
    const int low[] = {60, 72, 84, 96, 120};
    const int perBeat[] = {1, 2, 3, 4, 4};
    for (int d = 0; d < 5; ++d) {
        Bytes ev = {0, 0xC0, 0};
        const int step = kTicks / perBeat[d];
        std::uint32_t gap = 0;
        for (int i = 0; i < kBeats * perBeat[d]; ++i) {
            const int note = low[d] + (i * 7) % 5;
            const bool held = i % 8 == 7; // every eighth note is held across the next one
            const int len = held ? step * 2 - 10 : step / 2;
            PutVarInt(ev, gap);
            ev.insert(ev.end(), {0x90, std::uint8_t(note), 100});
            if (held) {
                int next = low[d] + ((i + 1) * 7) % 5;
                if (next == note) next = low[d] + (note - low[d] + 1) % 5;
                PutVarInt(ev, step);
                ev.insert(ev.end(), {std::uint8_t(next), 90});
                PutVarInt(ev, step / 2);
                ev.insert(ev.end(), {std::uint8_t(next), 0});
                PutVarInt(ev, static_cast<std::uint32_t>(len - step - step / 2));
                ev.insert(ev.end(), {std::uint8_t(note), 0});
                ++i;
                gap = static_cast<std::uint32_t>(step * 2 - len);
            } else {
                PutVarInt(ev, static_cast<std::uint32_t>(len));
                ev.insert(ev.end(), {std::uint8_t(note), 0});
                gap = static_cast<std::uint32_t>(step - len);
            }
        }
        ev.insert(ev.end(), {0x00, 0xFF, 0x2F, 0x00});
        PutTrack(file, ev);
    }
    return file;
}

const Bytes& Song() {
    static const Bytes song = MakeSong();
    return song;
}
const Bytes& NoteFile() {
    static const Bytes noteFile = content::ContentEncryptor::EnCryptContentFile(Song());
    return noteFile;
}

std::size_t CountNotes() {
    std::size_t total = 0;
    for (int d = 0; d < 5; ++d) {
        ContentNoteGenerator().GenerateNotes(
            std::any(Song()), Difficulty(d), nullptr, [&](const std::vector<NoteData>& n) { total += n.size(); }, nullptr);
    }
    return total;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per iteration since `start` (taken just before the timing loop).
void FaultCounter(benchmark::State& state, long start) {
    state.counters["minor_faults"] =
        benchmark::Counter(static_cast<double>(MinorFaults() - start), benchmark::Counter::kAvgIterations);
}

void SongCounters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Song().size()));
    state.counters["midi_kB"] = static_cast<double>(Song().size()) / 1024.0;
    static const double notes = static_cast<double>(CountNotes());
    state.counters["notes_all_difficulties"] = notes;
}

// The game's call: decrypt (with key derivation), read, generate Easy.
void BM_LoadFileContent(benchmark::State& state) {
    std::size_t notes = 0;
    NoteFile();
    const long faults = MinorFaults();
    for (auto _ : state) {
        NoteGeneration::LoadFileContent(
            NoteFile(), Difficulty::Easy, [&](const auto& n) { notes = n.size(); }, nullptr);
    }
    FaultCounter(state, faults);
    SongCounters(state);
    state.counters["easy_notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_LoadFileContent)->Unit(benchmark::kMicrosecond);

// Reading + generation on the plain MIDI: the part that grows with the song.
void BM_GenerateNotes(benchmark::State& state) {
    const std::any source(Song());
    const auto difficulty = Difficulty(state.range(0));
    std::size_t notes = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        ContentNoteGenerator().GenerateNotes(
            source, difficulty, nullptr, [&](const auto& n) { notes = n.size(); }, nullptr);
    }
    FaultCounter(state, faults);
    SongCounters(state);
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_GenerateNotes)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Reading and merging alone.
void BM_ReadAndMerge(benchmark::State& state) {
    Song();
    const long faults = MinorFaults();
    for (auto _ : state) {
        bc::BinaryContentFile file(Song());
        benchmark::DoNotOptimize(file.CombinedTrack());
    }
    FaultCounter(state, faults);
    SongCounters(state);
}
BENCHMARK(BM_ReadAndMerge)->Unit(benchmark::kMicrosecond);

// The fixed cost of every load: SHA-256 of the passphrase and PBKDF2 (1000 HMAC-SHA1 rounds).
void BM_KeyDerivation(benchmark::State& state) {
    const std::string passphrase = content::GlobalKey::GetMidiKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(content::DeriveContentKeyIv(content::ContentPasswordBytes(passphrase)));
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMicrosecond);

// Decryption of the whole note file, key derivation included.
void BM_DeCryptContentFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::CryptoHelper::DeCryptContentFile(NoteFile()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * NoteFile().size()));
}
BENCHMARK(BM_DeCryptContentFile)->Unit(benchmark::kMicrosecond);

} // namespace
