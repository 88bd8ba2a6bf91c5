// RemoteFilesData: the song catalogue (in catalogue order), the imported songs and the song
// files in the data folder: start-up downloads (catalogue, newer localisation table), song
// downloads, copies of songs shipped in the package, the imported-song list. It writes and
// deletes only files it names itself (a catalogue song's audio and note file, its text files),
// always through FileSystem's data-folder calls; imported songs are read where they lie and
// never written or deleted. Deliberately no editing of the catalogue in place: it is replaced
// whole. Knows no screen: what a player must see goes out through the On...Error events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/song_item_model.h"
#include "data/song_map.h"
#include "engine/component.h"
#include "engine/event.h"

namespace pj {

class RemoteFilesData : public Component {
public:
    static inline RemoteFilesData* instance = nullptr;
    static inline std::string configFileName = "songconfig.json";
    static constexpr const char* languageFileName = "localization.csv";
    static constexpr const char* localSongFileName = "songlocal.csv";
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
    // A song request that receives no byte for this long fails (tests shorten it).
    double songStallSeconds = 15;

    void Awake() override;
    void OnDestroy() override;

    // Raised with the failure's text when a song's files cannot be saved (the scene fader shows
    // it after its next fade-in) and when a text file cannot be saved (a message popup).
    // Each starts with one empty handler.
    static Event<const std::string&>& OnSongFileError();
    static Event<const std::string&>& OnTextFileError();
    // Raised with the reason when a row of the imported-song list does not decode (the row is
    // kept as it is); for the message popup. Starts with one empty handler.
    static Event<const std::string&>& OnLocalSongError();

    bool IsReady();
    // Whether the song's files must be downloaded. A song shipped in the package never is: it
    // is copied from there when the data folder lacks it or holds an older version.
    bool IsNewData(const std::string& song);
    // Named in alreadySongs, or its audio is in the package folder.
    bool IsShippedSong(const std::string& song) const;
    // Downloads the song's note file and audio from the data address (see RemotePath). The
    // audio is saved only when it is a whole MP3 (song_audio_check.h); otherwise GetError says
    // why and nothing is written.
    void PrepareRemoteData(const std::string& song) { StartRoutine(DownloadMp3Data(song)); }
    Routine DownloadMp3Data(std::string song);
    float GetProgress() const;
    // Why the current song download failed; empty while it runs or when it succeeded.
    std::string GetError() const;
    // Start-up, once per process: the catalogue is fetched at every start, the localisation
    // table when LanguageVersion is newer than the stored one, and the imported songs are read.
    void CheckVersions();
    // Copies the audio and note file of a packaged song into the data folder.
    void CopyFileStreaming(const std::string& fileName);
    void LoadConfigData();
    // Parses a catalogue; it becomes the catalogue only when it holds a song. False when the
    // text is not a JSON array of song records (the previous catalogue stays).
    bool LoadConfigDataFromText(const std::string& text);
    bool IsLocalSong(const std::string& songpath) const { return localSongList.Contains(songpath); }
    // Reads "songlocal.csv": Base64 path and name (a row that does not decode is kept as it is,
    // with OnLocalSongError), unencoded rows (a path holding ".mp3") skipped, every song OPEN,
    // a tempo below 50 read as 100.
    void LoadSongLocal();
    // Puts the song first in the list, writes the list and gives the song its theme.
    void AddSongLocal(const SongItemModel& song);
    void RemoveSongLocal(const std::string& key);
    // Writes "songlocal.csv" for the list, in list order; false (and OnTextFileError) on failure.
    bool SaveFileLocalSong();
    // Local songs are known only to the instance; without one nothing is local.
    static bool IsLocalSongPath(const std::string& songpath) { return instance && instance->IsLocalSong(songpath); }

    static std::string LocalPath(std::string_view fileName);
    // Where the song's audio is read from: an imported song where it lies; a catalogue song from
    // the data folder, or from the package when it is shipped and the data folder has no copy
    // (one that cannot be written). Empty for a name that is no song file name.
    static std::string SongAudioPath(const std::string& song);
    // The note file that goes with SongAudioPath; empty for an imported song (it has none).
    static std::string SongNotePath(const std::string& song);
    // "songconfig.json" -> ConfigPath; "localization.csv" -> next to it; others under DataPath.
    static std::string RemotePath(const std::string& fileName);
    static std::string StreamingURL();
    static std::string LoadFile(std::string_view fileName);
    static std::optional<std::vector<std::uint8_t>> LoadFileBinary(const std::string& path);
    // Deletes a catalogue song's audio file from the data folder; any other name is refused
    // (logged) and nothing is deleted.
    static void DeleteLocalFile(std::string_view fileName);
    // Writes a text file into the data folder, replacing the old one whole; false (and
    // OnTextFileError) when it cannot.
    static bool SaveFile(std::string_view data, std::string_view fileName);
    // The text of the built-in localisation table.
    static std::string GetLanguageData();

private:
    Routine DownloadCatalogue();
    Routine DownloadLanguage();
    bool SaveFileBinary(const std::vector<std::uint8_t>* dataBin, const std::vector<std::uint8_t>& data,
                        const std::string& fileName);
    void SongFilesSaved(const std::string& fileName);
    std::shared_ptr<class WebRequest> currentRequest_;
    std::string requestError_; // a song request refused before it was sent
};

} // namespace pj
