// SongItemModel: one song, catalogue or imported; the song id is `path`.
// A plain record: reading it from the catalogue or the local list is RemoteFilesData's job.
#pragma once

#include <string>

namespace pj {

struct SongItemModel {
    std::string path; // id; catalogue: audio file name (".mp3"); local: full audio path
    std::string pathServer; // remote audio name when it differs from path (empty = path)
    std::string name;
    float bmp = 0.0f; // beats per minute
    float startTime = 0.0f; // seconds from the start of the audio to the first beat
    int diamonds = 0;
    std::string type; // "VIDEO", "OPEN", "LOCK", "PUSH" or "HIDE"
    int version = 0;
    std::string tags;
    int theme = 0;

    SongItemModel() = default;
    SongItemModel(std::string path_, std::string name_, float bmp_, float startTime_, int diamonds_, std::string type_,
                  int version_)
        : path(std::move(path_)), name(std::move(name_)), bmp(bmp_), startTime(startTime_), diamonds(diamonds_),
          type(std::move(type_)), version(version_) {}

    void UpdateBPM(float bmp_, float startTime_) {
        bmp = bmp_;
        startTime = startTime_;
    }
};

// State of the song file being prepared.
enum class FILE_DATA_STATUS { NONE = 0, NEED_UPDATE = 1, ERROR = 2, READY = 3 };

} // namespace pj
