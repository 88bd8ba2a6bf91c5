// RemoteFilesData: catalogue reading, the start-up downloads, song downloads, package copies,
// the imported-song list and file helpers. Every song name is checked (song_file_names.h)
// before it reaches a file or an address.
#include "data/remote_files_data.h"

#include <algorithm>

#include "analytics/analytic_helper.h"
#include "data/base64.h"
#include "data/catalogue_reader.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/csv_reader.h"
#include "data/dotted_version.h"
#include "data/localization_manager.h"
#include "data/song_audio_check.h"
#include "data/song_file_names.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "tuning/remote_variables.h"

namespace pj {

// Returned by value to fill the function-local static of each accessor below, so an event exists
// from its first use, whether or not a RemoteFilesData instance does.
static Event<const std::string&> StartedEvent() {
    Event<const std::string&> ev;
    ev.AddListener([](const std::string&) {});
    return ev;
}

Event<const std::string&>& RemoteFilesData::OnSongFileError() {
    static Event<const std::string&> e = StartedEvent();
    return e;
}

Event<const std::string&>& RemoteFilesData::OnTextFileError() {
    static Event<const std::string&> e = StartedEvent();
    return e;
}

Event<const std::string&>& RemoteFilesData::OnLocalSongError() {
    static Event<const std::string&> e = StartedEvent();
    return e;
}

void RemoteFilesData::Awake() {
    // The first instance keeps its lists and running downloads; a later one destroys its own
    // object before it touches any shared state.
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // The hook looks the instance up at each call instead of capturing this, so it answers 0 once
    // the instance is gone.
    AnalyticsReaders::catalogueSongCount = [] { return instance ? static_cast<int>(instance->songList.size()) : 0; };
    AnalyticsReaders::isLocalSong = &IsLocalSongPath;
}

void RemoteFilesData::OnDestroy() {
    // A duplicate destroyed by Awake also gets here and must not unregister the instance that
    // stays.
    if (instance == this) instance = nullptr;
}

// Meant to be asked repeatedly: the first call after the remote variables have loaded also starts
// the start-up work through CheckVersions. It turns true once the catalogue holds a song; the
// localisation table and the imported songs are not waited for.
bool RemoteFilesData::IsReady() {
    if (RemoteVariables::loaded() && !isCheckedVersions) CheckVersions();
    return !songList.empty() && RemoteVariables::loaded();
}

// More than a question: it resets currentFileStatus and may copy the song from the package before
// answering. With a file on the device, catalogue version 3 and stored version 2, a shipped song
// is copied again and gives false, while any other song becomes NEED_UPDATE and gives true. With
// equal versions the status is READY and the answer false.
bool RemoteFilesData::IsNewData(const std::string& song) {
    currentFileStatus = FILE_DATA_STATUS::NONE;
    std::string why;
    if (!IsSongFileName(song, &why)) {
        // Not a file of ours: nothing on the device can be it; the download refuses it too.
        Log::Warn("Pondjump RemoteFilesData.IsNewData song refused: " + why);
        return true;
    }
    const bool shipped = IsShippedSong(song);
    if (FileSystem::DataFileExists(song)) {
        const SongItemModel* rec = songList.Find(song);
        // A song without a catalogue record has no version to compare, so the copy on the device
        // counts as current.
        if (rec && rec->version > CoreData::GetSongVersion(song)) {
            // The package holds a shipped song (the remote store may not): a lost or reset
            // stored version must not send it to a download that fails.
            if (shipped) {
                CopyFileStreaming(song);
                return false;
            }
            currentFileStatus = FILE_DATA_STATUS::NEED_UPDATE;
            return true;
        }
        currentFileStatus = FILE_DATA_STATUS::READY;
        return false;
    }
    // With an empty alreadySongs list a missing song is looked for in the package too. The answer
    // is false even when that copy fails, so the caller has to read currentFileStatus for ERROR.
    if (alreadySongs.empty() || shipped) {
        CopyFileStreaming(song);
        return false;
    }
    // The status is still NONE here, which tells a song that was never on the device from one that
    // is merely outdated (NEED_UPDATE).
    return true;
}

bool RemoteFilesData::IsShippedSong(const std::string& song) const {
    if (!IsSongFileName(song)) return false;
    // The list is enough by itself, without a look at the disk, so true does not prove that the
    // package folder holds the audio; SongAudioPath checks the file again for that reason.
    if (std::find(alreadySongs.begin(), alreadySongs.end(), song) != alreadySongs.end()) return true;
    return !packageFolder.empty() && FileSystem::Exists(packageFolder + "/" + song);
}

void RemoteFilesData::CheckVersions() {
    // Set before the downloads start, because IsReady can be called many times while they run and
    // would otherwise start them again.
    isCheckedVersions = true;
    if (int n = FileSystem::DeleteLeftoverTempFiles(); n > 0)
        Log::Info("RemoteFilesData.CheckVersions removed " + std::to_string(n) + " unfinished temporary files");
    Log::Info("RemoteFilesData.CheckVersions v:" + Configuration::GetDataVersion() + " - v2:" + RemoteVariables::DataVersion());
    StartRoutine(DownloadCatalogue());
    const std::string stored = Configuration::GetLanguageVersion();
    const std::string& remote = RemoteVariables::LanguageVersion();
    if (!ParseDottedVersion(remote)) {
        Log::Warn("Pondjump RemoteFilesData.CheckVersions LanguageVersion \"" + remote +
                  "\" is not a version; no table download");
    } else if (auto order = CompareDottedVersions(stored, remote); !order || *order < 0) {
        // A stored text that is no version (damaged settings) is fetched over as well.
        StartRoutine(DownloadLanguage());
    }
    LoadSongLocal();
}

Routine RemoteFilesData::DownloadCatalogue() {
    std::string address = RemotePath(configFileName);
    Log::Info("RemoteFilesData.DownloadCSVData fileName:" + configFileName + " at " + address);
    auto req = WebRequest::Get(address);
    co_await req;
    if (!req->isNetworkError && !req->isHttpError) {
        std::string text(req->Text());
        LoadConfigDataFromText(text);
        if (!songList.empty()) {
            SaveFile(text, configFileName);
            Configuration::SetDataVersion(RemoteVariables::DataVersion());
        }
    }
    // Covers a failed request and a text without songs alike: the saved catalogue or the built-in
    // one is read. A list that already holds songs stays as it is.
    if (songList.empty()) LoadConfigData();
}

Routine RemoteFilesData::DownloadLanguage() {
    const std::string version = RemoteVariables::LanguageVersion(); // the one this download is for
    const std::string address = RemotePath(languageFileName);
    Log::Info(std::string("RemoteFilesData.DownloadCSVData fileName:") + languageFileName + " at " + address);
    auto req = WebRequest::Get(address);
    co_await req;
    if (req->isNetworkError || req->isHttpError) {
        Log::Warn("Pondjump RemoteFilesData.DownloadCSVData localization.csv failed, the current table stays: " + req->error);
        co_return;
    }
    // Looked up after the wait, since the manager may have come or gone meanwhile. Without one the
    // table can't be checked, so it is not saved either.
    LocalizationManager* texts = LocalizationManager::instance;
    const std::string text(req->Text());
    if (!texts || !texts->AcceptDownloadedTable(text)) co_return; // refused: logged there, nothing changes
    // The version is stored only with the file: a table that could not be saved is fetched
    // again at the next start instead of a stale saved copy being taken for the new one.
    if (SaveFile(text, languageFileName)) Configuration::SetLanguageVersion(version);
}

// With a config path of "a/b/songs.json" the localisation table is at "a/b/localization.csv".
// Other names are joined to the data path with exactly one slash where they meet: "a/data/" and
// "/x.mp3" give "a/data/x.mp3".
std::string RemoteFilesData::RemotePath(const std::string& fileName) {
    const std::string& config = RemoteVariables::ConfigPath();
    if (fileName == configFileName) return config;
    if (fileName == languageFileName) {
        auto slash = config.rfind('/');
        return (slash == std::string::npos ? std::string() : config.substr(0, slash)) + "/localization.csv";
    }
    std::string data = RemoteVariables::DataPath();
    if (!data.empty() && data.back() == '/') data.pop_back();
    return data + "/" + (fileName.empty() || fileName[0] != '/' ? fileName : fileName.substr(1));
}

// Stays 0 while the note file loads, because currentRequest_ is set only when the audio request
// starts.
float RemoteFilesData::GetProgress() const { return currentRequest_ ? currentRequest_->downloadProgress : 0.0f; }

std::string RemoteFilesData::GetError() const {
    // Holds the failures the request itself knows nothing of, a refused name or audio that is not
    // whole, so it comes before the request's own error.
    if (!requestError_.empty()) return requestError_;
    return currentRequest_ ? currentRequest_->error : std::string();
}

// The song is taken by value because the routine goes on after its caller has returned; a
// reference could dangle after the first co_await.
Routine RemoteFilesData::DownloadMp3Data(std::string song) {
    // A request of an earlier song must not speak for this one while the note file loads.
    currentRequest_.reset();
    requestError_.clear();
    const SongItemModel* rec = songList.Find(song);
    // pathServer only changes where the song is fetched from. The files are saved under the song's
    // own name, so both names have to pass their check below.
    std::string remote = rec && !rec->pathServer.empty() ? rec->pathServer : song;
    std::string why;
    if (!IsSongFileName(song, &why) || !IsRemoteFileName(remote, &why)) {
        requestError_ = "Refused song file name: " + why;
        Log::Error("Pondjump RemoteFilesData.DownloadMp3Data ex:" + requestError_);
        co_return;
    }
    std::string address = RemotePath(remote);
    Log::Info("RemoteFilesData.DownloadMp3Data song:" + song + " at " + address);
    WebRequest::Options options;
    options.stallSeconds = songStallSeconds;
    auto notes = WebRequest::Get(NoteFileName(address), options);
    // The note file is waited for but its failure does not stop the song: the result is looked at
    // only after the audio has proved whole.
    co_await notes;
    currentRequest_ = WebRequest::Get(address, options);
    // This second owner keeps the request alive through the wait, even when another song download
    // resets currentRequest_ meanwhile.
    auto audio = currentRequest_;
    co_await audio;
    // requestError_ stays empty here; GetError takes the reason from currentRequest_.
    if (audio->isNetworkError || audio->isHttpError) {
        Log::Warn("Pondjump RemoteFilesData.DownloadMp3Data song:" + song + " failed: " + audio->error);
        co_return;
    }
    // A transfer can end cleanly and still not hold the file (a server that cut it or lied
    // about its length): only a whole MP3 may replace what the device has.
    if (std::string why = SongAudioProblem(audio->bytes); !why.empty()) {
        requestError_ = "Downloaded audio of " + song + " is not whole: " + why;
        Log::Error("Pondjump RemoteFilesData.DownloadMp3Data ex:" + requestError_);
        co_return;
    }
    bool notesOk = !notes->isNetworkError && !notes->isHttpError;
    if (!notesOk) Log::Warn("Pondjump RemoteFilesData.DownloadMp3Data song:" + song + " note file not saved: " + notes->error);
    // A null note pointer makes WriteSongFiles write the audio alone.
    SaveFileBinary(notesOk ? &notes->bytes : nullptr, audio->bytes, song);
}

// Both files are complete in their temporaries before either is renamed; the audio goes last
// because its presence is what marks the song as on the device.
static FileResult WriteSongFiles(const std::vector<std::uint8_t>* notes, const std::vector<std::uint8_t>& audio,
                                 const std::string& fileName) {
    if (!IsSongFileName(fileName)) return {false, "Refused song file name " + fileName};
    const std::string binName = NoteFileName(fileName);
    std::vector<FileSystem::DataFileWrite> files;
    if (notes) files.push_back({binName, *notes});
    files.push_back({fileName, audio});
    return FileSystem::WriteDataFiles(files);
}

// Called only after the files are written. Storing the version earlier would make IsNewData take
// an old file for the new one after a failed write. A song outside the catalogue becomes READY
// without a stored version.
void RemoteFilesData::SongFilesSaved(const std::string& fileName) {
    currentFileStatus = FILE_DATA_STATUS::READY;
    if (const SongItemModel* rec = songList.Find(fileName)) CoreData::SetSongVersion(fileName, rec->version);
}

bool RemoteFilesData::SaveFileBinary(const std::vector<std::uint8_t>* dataBin, const std::vector<std::uint8_t>& data,
                                     const std::string& fileName) {
    // On failure the stored version is left alone, so the next IsNewData compares the catalogue
    // with what the device really holds.
    if (FileResult r = WriteSongFiles(dataBin, data, fileName); !r) {
        currentFileStatus = FILE_DATA_STATUS::ERROR;
        Log::Error("Pondjump RemoteFilesData.SaveFileBinary ex:" + r.error);
        OnSongFileError().Invoke(r.error);
        return false;
    }
    SongFilesSaved(fileName);
    return true;
}

// Returns nothing: the outcome is in currentFileStatus, either READY or ERROR, by the time the
// call ends.
void RemoteFilesData::CopyFileStreaming(const std::string& fileName) {
    std::string error;
    // A copy that cannot be made ends in ERROR, so whoever waits for the song's files stops.
    if (!IsSongFileName(fileName, &error)) {
        Log::Error("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Error: " + error);
        currentFileStatus = FILE_DATA_STATUS::ERROR;
        return;
    }
    // The package is a plain folder here, so the copy completes at once.
    auto audio = FileSystem::ReadAllBytes(packageFolder + "/" + fileName, &error);
    if (!audio) {
        Log::Error("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Error: " + error);
        currentFileStatus = FILE_DATA_STATUS::ERROR;
        return;
    }
    Log::Info("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Success!");
    // A package without a note file for the song is no error; the audio is then copied alone.
    auto notes = FileSystem::ReadAllBytes(packageFolder + "/" + NoteFileName(fileName));
    if (FileResult r = WriteSongFiles(notes ? &*notes : nullptr, *audio, fileName); !r) {
        // The song still plays, straight from the package (SongAudioPath); the stored version
        // stays, so the copy is tried again next time.
        Log::Warn("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " plays from the package: " + r.error);
        currentFileStatus = FILE_DATA_STATUS::READY;
        return;
    }
    SongFilesSaved(fileName);
}

void RemoteFilesData::LoadConfigData() {
    Log::Info("RemoteFilesData.LoadConfigData configFileName:" + configFileName);
    std::string text = LoadFile(configFileName);
    // LoadFile gives an empty string for a missing file and for an empty one, so both lead to the
    // built-in catalogue.
    if (text.empty()) text = builtInCatalogue;
    LoadConfigDataFromText(text);
}

// True does not mean the catalogue changed: an empty text and one without usable songs also return
// true and leave songList alone. Callers that need songs check songList itself.
bool RemoteFilesData::LoadConfigDataFromText(const std::string& text) {
    if (text.empty()) return true;
    // Read into a map of its own, so a text that fails halfway cannot leave songList half
    // replaced.
    SongMap map;
    CatalogueReadResult r = ReadCatalogue(text, map);
    if (!r.ok) {
        Log::Error("Pondjump RemoteFilesData.LoadConfigDataFromText ex:" + r.error);
        return false;
    }
    for (const std::string& note : r.notes) Log::Warn("Pondjump RemoteFilesData.LoadConfigDataFromText: " + note);
    const int noted = r.skipped + r.fieldsReplaced;
    // The totals are logged only when the notes don't cover every case: 30 skipped records and 5
    // replaced fields with 20 notes give 35 > 20 and one more line.
    if (noted > static_cast<int>(r.notes.size()))
        Log::Warn("Pondjump RemoteFilesData.LoadConfigDataFromText: " + std::to_string(r.skipped) + " records skipped and " +
                  std::to_string(r.fieldsReplaced) + " fields replaced in all");
    if (!map.empty()) {
        songList = std::move(map);
        // Raised after the swap, so listeners already see the new list.
        onSongListLoaded.Invoke();
    }
    return true;
}

std::string RemoteFilesData::LocalPath(std::string_view fileName) { return FileSystem::DataFile(fileName); }

std::string RemoteFilesData::StreamingURL() { return "jar:file://" + packageFolder + "!/assets/"; }

std::string RemoteFilesData::LoadFile(std::string_view fileName) {
    auto bytes = FileSystem::ReadDataFile(fileName);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Takes a full path, unlike LoadFile, which takes a name inside the data folder.
std::optional<std::vector<std::uint8_t>> RemoteFilesData::LoadFileBinary(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return FileSystem::ReadAllBytes(path);
}

std::string RemoteFilesData::SongAudioPath(const std::string& song) {
    // Comes before the name check because an imported song is known by its full path, which is
    // returned unchanged.
    if (IsLocalSongPath(song)) return song;
    if (!IsSongFileName(song)) return {};
    if (FileSystem::DataFileExists(song)) return LocalPath(song);
    // Without an instance there is no alreadySongs list to ask, so only the package folder
    // decides.
    const bool shipped =
        instance ? instance->IsShippedSong(song) : !packageFolder.empty() && FileSystem::Exists(packageFolder + "/" + song);
    if (shipped && FileSystem::Exists(packageFolder + "/" + song)) return packageFolder + "/" + song;
    // No copy exists in either place; the path is where a download would put the file, so callers
    // must still expect a failed read.
    return LocalPath(song);
}

std::string RemoteFilesData::SongNotePath(const std::string& song) {
    if (IsLocalSongPath(song)) return {};
    // Derived from the audio path, so the notes come from the same folder as the audio and the two
    // cannot be mixed between package and data folder. The note file itself is not checked for
    // here.
    std::string audio = SongAudioPath(song);
    return audio.empty() ? audio : NoteFileName(std::move(audio));
}

void RemoteFilesData::DeleteLocalFile(std::string_view fileName) {
    std::string why;
    if (!IsSongFileName(fileName, &why)) {
        Log::Warn("Pondjump RemoteFilesData.DeleteLocalFile refused: " + why);
        return;
    }
    // Only the audio is deleted; the note file stays. As the audio marks a song as present,
    // IsNewData treats the song as missing from now on.
    if (FileResult r = FileSystem::DeleteDataFile(fileName); !r)
        Log::Warn("Pondjump RemoteFilesData.DeleteLocalFile ex:" + r.error);
}

void RemoteFilesData::LoadSongLocal() {
    const std::string text = LoadFile(localSongFileName);
    // Collected apart and moved in at the end, so a second call replaces the list instead of
    // adding to it.
    SongMap songs;
    int unencoded = 0;
    for (SongItemModel& s : CSVReader::GetConfig(text)) {
        if (s.path.find(".mp3") != std::string::npos) {
            ++unencoded; // Base64 never holds a ".": the row was written by hand or by another tool
            continue;
        }
        std::string decoded, why;
        if (!Base64Decode(s.path, decoded, &why)) {
            Log::Warn("Pondjump RemoteFilesData.LoadSongLocal path " + s.path + ": " + why);
            OnLocalSongError().Invoke(why);
        } else {
            s.path = std::move(decoded);
            // Tried only once the path has decoded. A bad name therefore leaves a row with a
            // readable path and its encoded name, while a bad path leaves both encoded.
            if (!Base64Decode(s.name, decoded, &why)) {
                Log::Warn("Pondjump RemoteFilesData.LoadSongLocal name of " + s.path + ": " + why);
                OnLocalSongError().Invoke(why);
            } else {
                s.name = std::move(decoded);
            }
        }
        s.type = "OPEN";
        // A value of 49 becomes 100, while 50 stays 50.
        if (s.bmp < 50) s.bmp = 100;
        songs.Put(std::move(s));
    }
    if (unencoded > 0) Log::Info("RemoteFilesData.LoadSongLocal skipped " + std::to_string(unencoded) + " unencoded rows");
    localSongList = std::move(songs);
}

// The list is rebuilt because the new song has to come first: adding B to A, B, C gives B, A, C.
void RemoteFilesData::AddSongLocal(const SongItemModel& song) {
    SongMap songs;
    songs.Reserve(localSongList.size() + 1);
    songs.Put(song);
    for (const SongItemModel& s : localSongList.Songs())
        if (s.path != song.path) songs.Put(s);
    localSongList = std::move(songs);
    SaveFileLocalSong();
    if (CoreData::instance) CoreData::instance->SetSelectedThemeBySong(song.path, true);
}

void RemoteFilesData::RemoveSongLocal(const std::string& key) {
    // The file is rewritten only when Remove reports that the key was in the list.
    if (localSongList.Remove(key)) SaveFileLocalSong();
}

bool RemoteFilesData::SaveFileLocalSong() { return SaveFile(CSVReader::SongLocalText(localSongList.Songs()), localSongFileName); }

std::string RemoteFilesData::GetLanguageData() { return LocalizationManager::BuiltInTableText(); }

// The length comes from the view and not from a terminator, so a text with zero bytes in it is
// passed on whole. The result matters to DownloadLanguage, which stores the new version only after
// a successful save.
bool RemoteFilesData::SaveFile(std::string_view data, std::string_view fileName) {
    const FileResult r = FileSystem::WriteDataFile(fileName, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
    if (!r) {
        Log::Error("Pondjump RemoteFilesData.SaveFile ex:" + r.error);
        OnTextFileError().Invoke(r.error);
    }
    return r.ok;
}

} // namespace pj
