// Test helpers for the catalogue and song files: a throwaway folder tree with a data folder
// two levels down (so "../../x" lands in the tree, never outside it), files a hostile
// catalogue would aim at, a song store on disk, a snapshot of everything outside the data
// folder, and a loopback HTTP server that serves a fixed set of files and counts requests.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/audio/audio_source.h"
#include "engine/file_system.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "shell/scene_fader.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj::test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string FixtureSong(const std::string& ext) {
    return ReadText(std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/short" + ext);
}

inline void ResetProcessState() {
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    MobileServices::instance().ResetForTests();
    AnalyticHelper::ResetForTests();
    Prefs::Close();
}

// root/
//   home/app/data/        the data folder (FileSystem's, set here)
//   home/victim/precious.txt, home/outside/keep.mp3, home/prefs.sqlite (a decoy)
//   store/                 a song store: fur_elise.mp3/.bin hold the fixture song
struct Sandbox {
    fs::path root, data, store;
    std::string previousData; // the data folder before, given back at the end (later tests use it)

    Sandbox() {
        previousData = FileSystem::PersistentDataPath();
        static int n = 0;
        root = fs::temp_directory_path() / ("pj-cat-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root);
        data = root / "home/app/data";
        store = root / "store";
        fs::create_directories(data);
        WriteText(root / "home/victim/precious.txt", "the player's own notes");
        WriteText(root / "home/outside/keep.mp3", "not ours");
        WriteText(root / "home/prefs.sqlite", "decoy");
        WriteText(store / "fur_elise.mp3", FixtureSong(".mp3"));
        WriteText(store / "fur_elise.bin", FixtureSong(".bin"));
        FileSystem::SetPersistentDataPath(data.string());
    }
    ~Sandbox() {
        FileSystem::SetPersistentDataPath(previousData);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Every file outside the data folder with its content (links by their target).
    std::map<std::string, std::string> Outside() const {
        std::map<std::string, std::string> files;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path& p = it->path();
            const std::string rel = fs::relative(p, root).string();
            if (rel.rfind("home/app/data", 0) == 0) {
                if (it->is_directory() && rel == "home/app/data") it.disable_recursion_pending();
                continue;
            }
            if (it->is_symlink()) files[rel] = "-> " + fs::read_symlink(p).string();
            else if (it->is_regular_file()) files[rel] = ReadText(p);
            else files[rel] = "<dir>";
        }
        return files;
    }
};

// What a song needs on its way to the play scene, on a headless engine: tuning values with
// the store addresses, the settings in the sandbox's data folder, the stores, the music
// player and the scene fader. "Theme0" is a stand-in play scene and "Home" a stand-in home
// screen; each only marks its arrival. `dataFolder` puts the data folder elsewhere (a small
// disk); the settings stay in the sandbox.
struct SongStore {
    Sandbox box;
    std::unique_ptr<HeadlessBackend> hb;
    RemoteFilesData* files = nullptr;
    SceneFader* fader = nullptr;

    explicit SongStore(const std::string& dataAddress, const std::string& configAddress = "",
                       const std::string& dataFolder = "") {
        ResetProcessState();
        HeadlessOptions ho;
        ho.dataPath = dataFolder.empty() ? box.data.string() : dataFolder;
        hb = std::make_unique<HeadlessBackend>(ho);
        if (!dataFolder.empty()) FileSystem::SetPersistentDataPath(dataFolder);
        Prefs::Open((box.data / "prefs.sqlite").string());
        SceneManager::Register("Theme0", [] { GameObject::Create("Stage"); });
        SceneManager::Register("Home", [] { GameObject::Create("HomeScreen"); });
        auto* rv = GameObject::Create("RV")->AddComponent<RemoteVariables>();
        rv->DefaultDataPath = dataAddress;
        rv->DefaultConfigPath = configAddress;
        DontDestroyOnLoad(rv->gameObject());
        hb->StepFor(1.1);
        for (const char* name : {"Configuration", "CoreData", "Files", "Music", "Fader"}) {
            GameObject* o = GameObject::Create(name);
            const std::string n = name;
            if (n == "Configuration") o->AddComponent<Configuration>();
            if (n == "CoreData") o->AddComponent<CoreData>();
            if (n == "Files") files = o->AddComponent<RemoteFilesData>();
            if (n == "Music") {
                o->AddComponent<AudioSource>();
                o->AddComponent<SuperpoweredSDK>();
                DontDestroyOnLoad(o);
            }
            if (n == "Fader") fader = o->AddComponent<SceneFader>();
        }
        RemoteFilesData::packageFolder = (box.root / "package").string();
        hb->StepFrames(2);
    }
    ~SongStore() {
        hb.reset();
        RemoteFilesData::packageFolder.clear();
        ResetProcessState();
    }
    bool Opened() const { return SceneManager::GetActiveSceneName() == "Theme0"; }
    // Steps frames until pred() holds, sleeping a little between them so a loopback server
    // can answer (a web request takes real time, a frame none); gives up after `seconds`.
    template <class F>
    bool StepUntil(F pred, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            hb->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return pred();
    }
    // Loads a one-song catalogue record (JSON members after the path).
    void Catalogue(const std::string& records) { files->LoadConfigDataFromText("[" + records + "]"); }
};

// Serves `files` (path -> body) with 200, anything else with 404; counts requests by path.
class SongServer {
public:
    explicit SongServer(std::map<std::string, std::string> files) : files_(std::move(files)) {
        server_.set_keep_alive_max_count(1); // an idle kept-alive connection would hold stop()
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                ++hits_[req.path];
            }
            auto it = files_.find(req.path);
            if (it == files_.end()) {
                res.status = 404;
                res.set_content("no such file", "text/plain");
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SongServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Hits(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    int TotalHits() const {
        std::lock_guard<std::mutex> lock(mu_);
        int n = 0;
        for (const auto& [p, c] : hits_) n += c;
        return n;
    }

private:
    std::map<std::string, std::string> files_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mu_;
    std::map<std::string, int> hits_;
};

} // namespace pj::test
