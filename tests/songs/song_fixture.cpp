// Helpers of the song tests (see the header).
#include "tests/songs/song_fixture.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "content/note_generation.h"
#include "tools/songbuilder/onset_detector.h"

namespace songtest {

using com::Brindle::Data::Difficulty;
using com::Brindle::Data::NoteData;

// Song and note files are located under the source tree. MP3s become mono float samples held in a
// cache for the life of the process, and note files pass through the game's own loader before
// PrepareTrack reshapes them. Decoded and DecodedWithOnsets hand out the same cached entry, so
// onsets filled in by one show through references obtained from the other. Cache access is not
// locked, so calls that reach it must not overlap across threads. Unreadable or malformed input
// surfaces as an exception, while FindSongFile reports a missing file with an empty string.
std::string RepoPath(const std::string& rel) { return std::string(PONDJUMP_SOURCE_DIR) + "/" + rel; }

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

const std::vector<CatalogueSong>& Catalogue() {
    // Parsed on the first call only. If the file is missing or an entry lacks a key, the exception
    // leaves the static uninitialised and the next call tries again.
    static const std::vector<CatalogueSong> songs = [] {
        std::vector<CatalogueSong> out;
        auto bytes = ReadFile(RepoPath("assets/remote/songconfig.json"));
        auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
        for (const auto& o : json) {
            CatalogueSong s;
            s.path = o.at("path").get<std::string>();
            s.name = o.at("name").get<std::string>();
            s.bmp = o.at("bmp").get<float>();
            s.startTime = o.at("startTime").get<float>();
            s.diamonds = o.at("diamonds").get<int>();
            s.type = o.at("type").get<std::string>();
            s.version = o.at("version").get<int>();
            s.theme = o.at("theme").get<int>();
            out.push_back(s);
        }
        return out;
    }();
    return songs;
}

std::string FindSongFile(const std::string& fileName) {
    // Order matters: a file present in both folders is taken from the package.
    for (const char* folder : {"assets/package/", "assets/remote/"}) {
        std::string p = RepoPath(std::string(folder) + fileName);
        if (FileExists(p)) return p;
    }
    return {};
}

// Replaces the last four characters whatever they are, so "a/song.mp3" gives "a/song.bin"; the
// path must end in a dot and three letters.
std::string NoteFileName(const std::string& path) { return path.substr(0, path.size() - 4) + ".bin"; }

std::vector<NoteData> LoadNotes(const std::string& binPath, Difficulty difficulty) {
    auto bytes = ReadFile(binPath);
    std::vector<NoteData> notes;
    std::string error;
    // The callbacks write to locals that are read straight after the call, so they must have run
    // by the time it returns.
    com::Brindle::Data::NoteGeneration::LoadFileContent(
        bytes, difficulty, [&](const std::vector<NoteData>& n) { notes = n; }, [&](const std::string& e) { error = e; });
    if (!error.empty()) throw std::runtime_error(error);
    return notes;
}

namespace {

DecodedSong Decode(const std::string& path) {
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, nullptr), mpg123_delete);
    if (!mh) throw std::runtime_error("mpg123_new failed");
    // 16-bit output at the file's own rate, as the desktop player asks for it.
    mpg123_format_none(mh.get());
    for (long r : {32000L, 44100L, 48000L}) mpg123_format(mh.get(), r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh.get(), path.c_str()) != MPG123_OK) throw std::runtime_error("cannot open " + path);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16)
        throw std::runtime_error("no 16-bit format for " + path);
    DecodedSong d;
    d.rate = static_cast<int>(rate);
    // Before decoding the length may be an estimate or an error code, so it only sizes the
    // reservation.
    if (off_t expected = mpg123_length(mh.get()); expected > 0) d.mono.reserve(static_cast<size_t>(expected));
    std::vector<std::int16_t> buf(8192);
    for (;;) {
        size_t done = 0;
        int err = mpg123_read(mh.get(), buf.data(), buf.size() * sizeof(std::int16_t), &done);
        size_t n = done / sizeof(std::int16_t);
        // Samples are interleaved, so each step consumes one per channel. The peak is taken before
        // averaging because opposite channels cancel: 16384 and -16384 give a peak of 0.5 but a
        // mono sample of 0.
        for (size_t i = 0; i + channels <= n; i += channels) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                const float x = buf[i + c] / 32768.0f;
                d.peak = std::max(d.peak, std::abs(x));
                sum += x;
            }
            d.mono.push_back(sum / channels);
        }
        // Checked after the samples are stored, since the final read can deliver data together
        // with MPG123_DONE.
        if (err == MPG123_DONE) break;
        if (err != MPG123_OK) throw std::runtime_error(std::string("decode error: ") + mpg123_strerror(mh.get()));
    }
    off_t reported = mpg123_length(mh.get());
    if (reported != static_cast<off_t>(d.mono.size()))
        throw std::runtime_error("decoded " + std::to_string(d.mono.size()) + " samples, header says " +
                                 std::to_string(reported));
    d.musicLength = static_cast<float>(d.mono.size()) / static_cast<float>(rate);
    return d;
}

} // namespace

DecodedSong& Cached(const std::string& mp3Path) {
    static std::map<std::string, DecodedSong> cache;
    auto it = cache.find(mp3Path);
    // Decode runs before anything is inserted, so a failed song leaves no entry. Map nodes do not
    // move, so references handed out earlier survive later insertions.
    if (it == cache.end()) it = cache.emplace(mp3Path, Decode(mp3Path)).first;
    return it->second;
}

const DecodedSong& Decoded(const std::string& mp3Path) { return Cached(mp3Path); }

const DecodedSong& DecodedWithOnsets(const std::string& mp3Path) {
    DecodedSong& d = Cached(mp3Path);
    // An empty list doubles as "not computed yet", so a song in which no onset is found is
    // analysed again on each call.
    if (d.onsets.empty()) d.onsets = songbuilder::DetectOnsets(d.mono, d.rate);
    return d;
}

PreparedTrack PrepareTrack(const std::vector<NoteData>& notes, float bmp, float musicLength) {
    PreparedTrack t;
    const float jumpTime = 60.0f / bmp;
    float prev = 0.0f;
    for (const NoteData& n : notes) {
        // The gap is measured from the last kept note. At bmp 120 the limit is 0.3 s: of notes at
        // 1.0, 1.2 and 1.4, the second goes and the third stays, being 0.4 s after the first.
        if (prev > 0.0f && n.timeAppear - prev < 0.6f * jumpTime) {
            ++t.removed;
            continue;
        }
        t.times.push_back(n.timeAppear);
        t.nodeIds.push_back(n.nodeID);
        prev = n.timeAppear;
    }
    if (t.times.size() < 2) return t;
    t.firstJumpTime = t.times[1] - t.times[0];
    // Notes at 1.0 and 1.5 get a lead-in at 0.5, while notes at 0.4 and 0.9 get none because it
    // would fall at -0.1. Node id -1 marks entries that have no source note.
    if (t.times[0] - t.firstJumpTime > 0.0f) {
        t.times.insert(t.times.begin(), t.times[0] - t.firstJumpTime);
        t.nodeIds.insert(t.nodeIds.begin(), -1);
        t.leadIn = true;
    }
    t.delayTime = t.times[0];
    // With a last time of 2.0, a step of 0.5 and a length of 3.0, this adds 2.5 and 3.0. The test
    // for a positive step prevents an endless loop when the first two times are equal.
    while (t.firstJumpTime > 0.0f && t.times.back() + t.firstJumpTime <= musicLength) {
        t.times.push_back(t.times.back() + t.firstJumpTime);
        t.nodeIds.push_back(-1);
        ++t.fillers;
    }
    t.delayTime -= jumpTime;
    return t;
}

} // namespace songtest
