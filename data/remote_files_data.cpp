// RemoteFilesData: catalogue reading, package copies and file helpers.
#include "data/remote_files_data.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "data/core_data.h"
#include "engine/file_system.h"
#include "data/configuration.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "shell/scene_fader.h"
#include "gameplay/remote_variables.h"

namespace pj {

const SongItemModel* SongMap::Find(std::string_view path) const {
    for (const auto& s : songs_)
        if (s.path == path) return &s;
    return nullptr;
}

void SongMap::Put(SongItemModel song) {
    for (auto& s : songs_)
        if (s.path == song.path) {
            s = std::move(song);
            return;
        }
    songs_.push_back(std::move(song));
}

bool SongMap::Remove(std::string_view path) {
    return std::erase_if(songs_, [&](const SongItemModel& s) { return s.path == path; }) > 0;
}

void RemoteFilesData::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void RemoteFilesData::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool RemoteFilesData::IsReady() {
    if (RemoteVariables::loaded() && !isCheckedVersions) CheckVersions();
    return !songList.empty() && RemoteVariables::loaded();
}

bool RemoteFilesData::IsNewData(const std::string& song) {
    currentFileStatus = FILE_DATA_STATUS::NONE;
    if (FileSystem::Exists(LocalPath(song))) {
        const SongItemModel* rec = songList.Find(song);
        if (rec && rec->version > CoreData::GetSongVersion(song)) {
            currentFileStatus = FILE_DATA_STATUS::NEED_UPDATE;
            return true;
        }
        currentFileStatus = FILE_DATA_STATUS::READY;
        return false;
    }
    bool shipped = alreadySongs.empty();
    for (const auto& s : alreadySongs) shipped = shipped || s == song;
    if (shipped) {
        CopyFileStreaming(song);
        return false;
    }
    return true;
}

void RemoteFilesData::CheckVersions() {
    isCheckedVersions = true;
    Log::Info("RemoteFilesData.CheckVersions v:" + Configuration::GetDataVersion() + " - v2:" + RemoteVariables::DataVersion());
    // FIXME(localisation): the table download when the remote language version is newer.
    // FIXME(song list): the imported-song list ("songlocal.csv").
    StartRoutine(DownloadCatalogue());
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
            FileSystem::WriteAllText(LocalPath(configFileName), text);
            Configuration::SetDataVersion(RemoteVariables::DataVersion());
        }
    }
    if (songList.empty()) LoadConfigData();
}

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

float RemoteFilesData::GetProgress() const { return currentRequest_ ? currentRequest_->downloadProgress : 0.0f; }

std::string RemoteFilesData::GetError() const { return currentRequest_ ? currentRequest_->error : std::string(); }

static std::string BinName(std::string name) {
    if (auto p = name.rfind(".mp3"); p != std::string::npos) name.replace(p, 4, ".bin");
    return name;
}

Routine RemoteFilesData::DownloadMp3Data(std::string song) {
    const SongItemModel* rec = songList.Find(song);
    std::string remote = rec && !rec->pathServer.empty() ? rec->pathServer : song;
    std::string address = RemotePath(remote);
    Log::Info("RemoteFilesData.DownloadMp3Data song:" + song + " at " + address);
    auto notes = WebRequest::Get(BinName(address));
    co_await notes;
    currentRequest_ = WebRequest::Get(address);
    auto audio = currentRequest_;
    co_await audio;
    if (audio->isNetworkError || audio->isHttpError) co_return;
    bool notesOk = !notes->isNetworkError && !notes->isHttpError;
    SaveFileBinary(notesOk ? &notes->bytes : nullptr, audio->bytes, song);
}

bool RemoteFilesData::SaveFileBinary(const std::vector<std::uint8_t>* dataBin, const std::vector<std::uint8_t>& data,
                                     const std::string& fileName) {
    FileResult r;
    if (dataBin) r = FileSystem::WriteAllBytes(LocalPath(BinName(fileName)), *dataBin);
    if (r) r = FileSystem::WriteAllBytes(LocalPath(fileName), data);
    if (!r) {
        if (SceneFader::instance) SceneFader::instance->SetError(r.error);
        currentFileStatus = FILE_DATA_STATUS::ERROR;
        Log::Error("Pondjump RemoteFilesData.SaveFileBinary ex:" + r.error);
        return false;
    }
    currentFileStatus = FILE_DATA_STATUS::READY;
    if (const SongItemModel* rec = songList.Find(fileName)) CoreData::SetSongVersion(fileName, rec->version);
    return true;
}

void RemoteFilesData::CopyFileStreaming(const std::string& fileName) {
    // The package is a plain folder here, so the copy completes at once.
    std::string error;
    auto audio = FileSystem::ReadAllBytes(packageFolder + "/" + fileName, &error);
    if (!audio) {
        Log::Error("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Error: " + error);
        return;
    }
    Log::Info("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Success!");
    auto notes = FileSystem::ReadAllBytes(packageFolder + "/" + BinName(fileName));
    SaveFileBinary(notes ? &*notes : nullptr, *audio, fileName);
}

void RemoteFilesData::LoadConfigData() {
    Log::Info("RemoteFilesData.LoadConfigData configFileName:" + configFileName);
    std::string text = LoadFile(configFileName);
    if (text.empty()) text = builtInCatalogue;
    LoadConfigDataFromText(text);
}

bool RemoteFilesData::LoadConfigDataFromText(const std::string& text) {
    if (text.empty()) return true;
    SongMap map;
    try {
        auto j = nlohmann::json::parse(text);
        if (!j.is_array()) throw std::runtime_error("catalogue is not an array");
        for (const auto& o : j) {
            if (!o.is_object() || !o.contains("path") || !o["path"].is_string())
                throw std::runtime_error("catalogue record without a path");
            // The reader converts a JSON float to int unchecked, which is undefined out of range.
            for (const char* k : {"diamonds", "version", "theme"})
                if (o.contains(k) && o.at(k).is_number_float() && !(std::fabs(o.at(k).get<double>()) < 2147483648.0))
                    throw std::runtime_error(std::string("catalogue number out of range: ") + k);
            SongItemModel s;
            s.path = o.value("path", "");
            s.pathServer = o.value("pathServer", "");
            s.name = o.value("name", "");
            s.bmp = o.value("bmp", 0.0f);
            s.startTime = o.value("startTime", 0.0f);
            s.diamonds = o.value("diamonds", 0);
            s.type = o.value("type", "");
            s.version = o.value("version", 0);
            s.tags = o.value("tags", "");
            s.theme = o.value("theme", 0);
            map.Put(std::move(s));
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Pondjump RemoteFilesData.LoadConfigDataFromText ex:") + e.what());
        return false;
    }
    if (!map.empty()) {
        songList = std::move(map);
        onSongListLoaded.Invoke();
    }
    return true;
}

std::string RemoteFilesData::LocalPath(std::string_view fileName) { return FileSystem::DataFile(fileName); }

std::string RemoteFilesData::StreamingURL() { return "jar:file://" + packageFolder + "!/assets/"; }

std::string RemoteFilesData::LoadFile(std::string_view fileName) {
    auto t = FileSystem::ReadAllText(LocalPath(fileName));
    return t ? *t : std::string();
}

std::optional<std::vector<std::uint8_t>> RemoteFilesData::LoadFileBinary(const std::string& path) {
    return FileSystem::ReadAllBytes(path);
}

void RemoteFilesData::DeleteLocalFile(std::string_view fileName) {
    std::string p = LocalPath(fileName);
    if (FileSystem::Exists(p)) FileSystem::Delete(p);
}

} // namespace pj
