// RemoteFilesData: catalogue reading, package copies and file helpers.
#include "data/remote_files_data.h"

#include <nlohmann/json.hpp>

#include "data/core_data.h"
#include "engine/file_system.h"
#include "engine/log.h"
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
    if (RemoteVariables::loaded() && !isCheckedVersions) {
        isCheckedVersions = true;
        // FIXME(catalogue screens): the start-up downloads go here; until then the saved or
        // built-in catalogue is read.
        LoadConfigData();
    }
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

void RemoteFilesData::CopyFileStreaming(const std::string& fileName) {
    // The package is a plain folder here, so the copy completes at once.
    std::string error;
    auto audio = FileSystem::ReadAllBytes(packageFolder + "/" + fileName, &error);
    if (!audio) {
        Log::Error("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Error: " + error);
        return;
    }
    Log::Info("Pondjump RemoteFilesData.IECopyFileStreaming fileName:" + fileName + " Success!");
    std::string binName = fileName;
    if (auto p = binName.rfind(".mp3"); p != std::string::npos) binName.replace(p, 4, ".bin");
    auto notes = FileSystem::ReadAllBytes(packageFolder + "/" + binName);
    FileResult r;
    if (notes) r = FileSystem::WriteAllBytes(LocalPath(binName), *notes);
    if (r) r = FileSystem::WriteAllBytes(LocalPath(fileName), *audio);
    if (!r) {
        currentFileStatus = FILE_DATA_STATUS::ERROR;
        Log::Error("Pondjump RemoteFilesData.SaveFileBinary ex:" + r.error);
        return;
    }
    currentFileStatus = FILE_DATA_STATUS::READY;
    if (const SongItemModel* rec = songList.Find(fileName)) CoreData::SetSongVersion(fileName, rec->version);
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
