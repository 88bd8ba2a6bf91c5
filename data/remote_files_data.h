// RemoteFilesData: the song catalogue (in catalogue order), the imported songs and the song
// files in the data folder. This first cut reads the saved or built-in catalogue and copies
// songs shipped in the package; the start-up downloads and the version checks come with the
// catalogue screens. Deliberately no editing of the catalogue in place: it is replaced whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/song_item_model.h"
#include "engine/component.h"
#include "engine/event.h"

namespace pj {

// Map path -> song that keeps the order songs were added in (catalogue-file order).
class SongMap {
public:
    const SongItemModel* Find(std::string_view path) const;
    bool Contains(std::string_view path) const { return Find(path) != nullptr; }
    // A path seen before keeps its position and takes the new values.
    void Put(SongItemModel song);
    bool Remove(std::string_view path);
    size_t size() const { return songs_.size(); }
    bool empty() const { return songs_.empty(); }
    const std::vector<SongItemModel>& Songs() const { return songs_; }

private:
    std::vector<SongItemModel> songs_;
};

class RemoteFilesData : public Component {
public:
    static inline RemoteFilesData* instance = nullptr;
    static inline std::string configFileName = "songconfig.json";
    static constexpr const char* languageFileName = "localization.csv";
    // Folder holding what ships inside the app (the "package"); set by the boot.
    static inline std::string packageFolder;
    // The built-in catalogue text ("Sound/songconfig"), set by the boot from the package.
    static inline std::string builtInCatalogue;

    SongMap songList;
    SongMap localSongList;
    FILE_DATA_STATUS currentFileStatus = FILE_DATA_STATUS::NONE;
    std::vector<std::string> alreadySongs;
    bool isCheckedVersions = false;
    Event<> onSongListLoaded;

    void Awake() override;
    void OnDestroy() override;

    bool IsReady();
    bool IsNewData(const std::string& song);
    // Downloads the song's note file and audio from the data address (see RemotePath).
    void PrepareRemoteData(const std::string& song) { StartRoutine(DownloadMp3Data(song)); }
    Routine DownloadMp3Data(std::string song);
    float GetProgress() const;
    std::string GetError() const;
    // Start-up: the catalogue is fetched at every start (once per process).
    void CheckVersions();
    // Copies the audio and note file of a packaged song into the data folder.
    void CopyFileStreaming(const std::string& fileName);
    void LoadConfigData();
    // Parses a catalogue; it becomes the catalogue only when it holds a song. False when the
    // text is not a JSON array of song records (the previous catalogue stays).
    bool LoadConfigDataFromText(const std::string& text);
    bool IsLocalSong(const std::string& songpath) const { return localSongList.Contains(songpath); }
    // Local songs are known only to the instance; without one nothing is local.
    static bool IsLocalSongPath(const std::string& songpath) {
        return instance && instance->IsLocalSong(songpath);
    }

    static std::string LocalPath(std::string_view fileName);
    // "songconfig.json" -> ConfigPath; "localization.csv" -> next to it; others under DataPath.
    static std::string RemotePath(const std::string& fileName);
    static std::string StreamingURL();
    static std::string LoadFile(std::string_view fileName);
    static std::optional<std::vector<std::uint8_t>> LoadFileBinary(const std::string& path);
    static void DeleteLocalFile(std::string_view fileName);

private:
    Routine DownloadCatalogue();
    bool SaveFileBinary(const std::vector<std::uint8_t>* dataBin, const std::vector<std::uint8_t>& data, const std::string& fileName);
    std::shared_ptr<class WebRequest> currentRequest_;
};

} // namespace pj
