// Shared helpers of the song tests: the catalogue entries, file look-up in the package and the
// remote store, MP3 decoding through libmpg123 (gapless, as the game plays it), and the track
// builder's preparation of the Easy note list restated in single precision.
// Deliberately no caching across test binaries; within one run each song decodes once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/note_data.h"

namespace songtest {

struct CatalogueSong {
    std::string path;
    std::string name;
    float bmp = 0;
    float startTime = 0;
    int diamonds = 0;
    std::string type;
    int version = 0;
    int theme = 0;
};

struct DecodedSong {
    int rate = 0;
    std::vector<float> mono;
    std::vector<double> onsets; // filled by DecodedWithOnsets only
    float musicLength = 0; // seconds, as the music player reports it
    float peak = 0; // largest absolute sample of any channel, 1 = full scale
};

std::string RepoPath(const std::string& rel);
std::vector<std::uint8_t> ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The default remote catalogue, which lists every song.
const std::vector<CatalogueSong>& Catalogue();
// Full path of a song file in assets/package or assets/remote; empty when in neither.
std::string FindSongFile(const std::string& fileName);
std::string NoteFileName(const std::string& path);

std::vector<com::Brindle::Data::NoteData> LoadNotes(const std::string& binPath, com::Brindle::Data::Difficulty difficulty);
const DecodedSong& Decoded(const std::string& mp3Path);
const DecodedSong& DecodedWithOnsets(const std::string& mp3Path);

// The note list after the track builder's thinning, lead-in and end filling, and its start delay.
struct PreparedTrack {
    std::vector<float> times;
    std::vector<int> nodeIds;
    float firstJumpTime = 0;
    float delayTime = 0;
    int removed = 0;
    int fillers = 0;
    bool leadIn = false;
};
PreparedTrack PrepareTrack(const std::vector<com::Brindle::Data::NoteData>& notes, float bmp, float musicLength);

} // namespace songtest
