// A player's journey through the pointer: the import button, a watched video, the storage root,
// the folder of test files, the file, "yes", then the new song's row starts a run whose tiles
// follow the tempo and first beat our tracker found in the file.
#include <gtest/gtest.h>

#include <cmath>

#include "beat/beat_tracker.h"
#include "beat/tempo_text.h"
#include "audio/superpowered_sdk.h"
#include "engine/scene_manager.h"
#include "gameplay/spawner.h"
#include "mobile/mobile_services.h"
#include "shell/popup_ui.h"
#include "tests/songlist/songlist_fixture.h"

namespace pj {
namespace {

using test::HomeGame;
using test::Mp3Files;

TEST(SongImportJourney, AnMp3FromAFolderOfTestFilesPlaysOnItsTrackedBeat) {
    Mp3Files files;
    const std::string folder = (files.dir.path / "Songs").string();
    const std::string path = files.Clicks("Songs/steady-clicks_128.mp3", 128, 0.42, 24);
    FileSelector::storageRoots = [&] { return std::vector<std::string>{files.dir.path.string()}; };
    HomeGame h;
    h.LocalAds();

    // No imports yet: the import button asks for a video, which opens the selector.
    SongList* list = h.list();
    ASSERT_TRUE(list->uploadButtons[1]->IsActiveInHierarchy());
    ASSERT_TRUE(h.g->Tap(list->uploadButtons[1]));
    ASSERT_TRUE(h.g->StepUntil([] { return FileSelector::instance && FileSelector::instance->IsOpen(); }, 5));
    h.g->StepFor(0.5);
    FileSelector* fs = FileSelector::instance;
    ASSERT_EQ(fs->buttonList.size(), 1u);
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject())); // "Storage 0"
    h.g->StepFor(0.1);
    ASSERT_EQ(fs->buttonList.size(), 1u);
    ASSERT_EQ(fs->buttonList[0]->path, folder);
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject())); // the folder
    h.g->StepFor(0.1);
    ASSERT_EQ(fs->buttonList.size(), 1u);
    EXPECT_EQ(fs->buttonList[0]->title->text, "steady clicks 128.mp3");
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject())); // the file
    ASSERT_TRUE(h.g->Tap(fs->confirmObj, "Buttons/Yes"));
    ASSERT_TRUE(h.g->StepUntilServed([] { return !FileSelector::instance; }, 30));
    h.g->StepFor(0.3);

    // The new song is first under the button; its row starts the run.
    ASSERT_EQ(list->Entries().front().songID, path);
    const SongItemModel* song = RemoteFilesData::instance->localSongList.Find(path);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->name, "steady clicks 128.mp3");
    ASSERT_TRUE(h.TapRow(path));
    ASSERT_TRUE(h.g->StepUntil([] { return Spawner::Intance && SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0; }, 15));

    const beat::BeatResult tracked = beat::AnalyseBeatFile(path);
    ASSERT_EQ(tracked.status, beat::BeatStatus::Ok) << tracked.reason;
    const auto [tempo, offset] = SuperpoweredSDK::ParseBPM(beat::TempoTextFor(tracked.bpm, tracked.firstBeat));
    Spawner* sp = Spawner::Intance;
    EXPECT_FLOAT_EQ(sp->bmp, tempo) << "the run's tempo is the tracked one";
    EXPECT_FLOAT_EQ(sp->jumpTime, 60.0f / tempo);
    // Tempo mode: no note file, one hop per beat, the first landing on the tracked first beat.
    EXPECT_TRUE(sp->noteDatas.empty());
    EXPECT_NEAR(sp->delayTime + sp->jumpTime, offset, 1e-4);
    EXPECT_NEAR(tempo, 128, 128 * 0.02);
    EXPECT_NEAR(beat::testing::PhaseError(offset, 0.42, 60.0 / 128), 0, 0.03) << "the first tile on the first beat";
}

} // namespace
} // namespace pj
