// Fixture of the song list and import tests: the game booted headless to its home screen on a
// data folder of the test's own, the list's process-wide state reset around each test, and
// small MP3 files made at test time (a click track encoded with lame, silence, impostors).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/file_drop.h"
#include "engine/prefs.h"
#include "engine/ui/graphic.h"
#include "mobile/mobile_services.h"
#include "services/local/local_ad_service.h"
#include "shell/file_selector.h"
#include "shell/song_item_controller.h"
#include "shell/song_list.h"
#include "shell/unlock_push_song.h"
#include "tests/beat/beat_test_audio.h"
#include "tests/shell/shell_fixture.h"

namespace pj::test {

namespace fs = std::filesystem;

// The storage roots stay as a test set them before the boot; they are reset at the end.
inline void ResetSongListState(bool roots = true) {
    SongItemController::spinningSong.clear();
    SongItemController::loadingSong.clear();
    SongItemController::friendRank = [](const std::string&) { return 0; };
    UnlockPushSong::songid.clear();
    if (roots) FileSelector::storageRoots = nullptr;
    SongList::localItemPrice = 50;
    SongList::freeAdding = 0;
    while (FileDrop::Pending() > 0) FileDrop::Deliver();
}

// Home, with settings stored before the boot (a fresh folder each time).
struct HomeGame {
    TempDir data;
    std::unique_ptr<ShellGame> g;
    explicit HomeGame(const std::function<void()>& before = nullptr) {
        ResetSongListState(false);
        ShellOptions o;
        o.firstLaunch = false;
        if (before) {
            Prefs::Open((data.path / "prefs.sqlite").string());
            before();
            Prefs::Close();
        }
        g = std::make_unique<ShellGame>(data.path, o);
        EXPECT_TRUE(g->WaitForHome());
    }
    ~HomeGame() {
        g.reset();
        ResetSongListState();
    }
    SongList* list() const { return SongList::instance; }
    SongItemController* Row(const std::string& id) const { return SongList::instance ? SongList::instance->RowFor(id) : nullptr; }
    // A tap on a row's own rect (the row's middle, or one of its children).
    bool TapRow(const std::string& id, const std::string& child = "") {
        SongItemController* r = Row(id);
        if (!r) return false;
        return child.empty() ? g->Tap(r->gameObject()) : g->Tap(r->gameObject(), child);
    }
    void SetDiamonds(int n) { CoreData::instance->SetDiamonds(n); }
    // The local ad network with short videos the player closes at their end (or that close
    // themselves `autoClose` seconds after it; < 0: never, the test closes them).
    LocalAdService* LocalAds(float autoClose = 0.1f) {
        LocalAdSettings settings;
        settings.rewardedSeconds = 0.5f;
        settings.autoCloseSeconds = autoClose;
        auto ads = std::make_shared<LocalAdService>(settings);
        MobileServices::instance().SetAds(ads);
        return ads.get();
    }
    // Catalogue songs of our own, added after the shipped ones (they are never played).
    void AddCatalogueSongs(int n, const std::string& type = "LOCK") {
        for (int i = 0; i < n; ++i)
            RemoteFilesData::instance->songList.Put(
                SongItemModel("extra_" + std::to_string(i) + ".mp3", "Extra " + std::to_string(i), 120, 1, 10 + i, type, 0));
    }
};

// MP3 files for the import tests, under a folder of their own.
struct Mp3Files {
    TempDir dir;
    // A click track at `bpm` with its first beat at `firstBeat` seconds, `seconds` long.
    std::string Clicks(const std::string& name, double bpm, double firstBeat, double seconds = 16) {
        beat::testing::PulseShape shape;
        shape.bpm = bpm;
        shape.firstBeat = firstBeat;
        shape.seconds = seconds;
        shape.rate = 22050;
        return Encode(name, beat::testing::Render(shape), shape.rate);
    }
    std::string Silence(const std::string& name, double seconds = 10) {
        return Encode(name, std::vector<float>(static_cast<size_t>(seconds * 22050), 0.0f), 22050);
    }
    std::string Text(const std::string& name, const std::string& text) {
        const std::string path = (dir.path / name).string();
        beat::testing::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        return path;
    }
    std::string Encode(const std::string& name, const std::vector<float>& mono, int rate) {
        const fs::path out = dir.path / name;
        fs::create_directories(out.parent_path());
        const std::string wav = (dir.path / (name + ".wav")).string();
        EXPECT_TRUE(beat::testing::WriteWav16(wav, mono, rate));
        EXPECT_TRUE(beat::testing::Lame({"-b", "96", wav, out.string()})) << "lame encodes the test file";
        fs::remove(wav);
        return out.string();
    }
};

inline std::string TextOf(GameObject* o) {
    auto* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string();
}

inline bool Shown(GameObject* root, const std::string& path) {
    GameObject* o = root ? root->Find(path) : nullptr;
    return o && o->IsActiveInHierarchy();
}

} // namespace pj::test
