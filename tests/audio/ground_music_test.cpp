// Home-screen music: the current song picks up where it stopped; catalogue previews are
// fetched from the data address, looped with fades and ended by a stop; a missing preview
// plays nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/ground_music.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/audio/audio_source.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

// Checks home-screen music in stepped time on a headless backend. Home builds a scratch folder
// with one preview, points the data address at it and puts a GroundMusic beside an AudioSource.
// The preview tests watch that source; the song tests add a SuperpoweredSDK player and watch the
// player instead. Calls such as PlayMusic only start the work, so the tests step the backend
// before they judge what is playing. Singletons, prefs and static fields outlive a test, which is
// why Home clears several of them before it builds anything.
struct Home {
    std::string dir;
    // Held by pointer so that the constructor can clear the shared state first and the destructor
    // can drop the backend before the folder goes.
    std::unique_ptr<HeadlessBackend> hb;
    GroundMusic* gm = nullptr;
    AudioSource* src = nullptr;
    Home() {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the name, hence the removal before the folder is
        // made.
        dir = (std::filesystem::temp_directory_path() / ("pj-preview-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/Preview");
        std::filesystem::copy_file(std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/short.mp3",
                                   dir + "/Preview/short.mp3");
        hb = std::make_unique<HeadlessBackend>();
        auto* rv = GameObject::Create("RV")->AddComponent<RemoteVariables>();
        rv->DefaultDataPath = "file://" + dir;
        hb->StepFor(1.1);
        GameObject* o = GameObject::Create("GroundMusic");
        src = o->AddComponent<AudioSource>();
        gm = o->AddComponent<GroundMusic>();
        gm->audioSource = src;
    }
    ~Home() {
        // The backend goes first, while the preview folder and the prefs are still there.
        hb.reset();
        std::filesystem::remove_all(dir);
        RemoteVariables::ResetForTests();
        Prefs::Close();
    }
};

TEST(Preview, LoopsWithFadesUntilStopped) {
    Home h;
    h.gm->PlayMusicOnline("short.mp3");
    ASSERT_TRUE(h.hb->StepUntil([&] { return h.src->IsPlaying(); }, 2));
    ASSERT_TRUE(h.src->clip);
    const float len = h.src->clip->length(); // about 30 s
    h.hb->StepFor(0.5);
    EXPECT_GT(h.src->volume(), 0.2f);
    EXPECT_LT(h.src->volume(), 0.8f) << "fades in over 1 s";
    h.hb->StepFor(1.0);
    EXPECT_FLOAT_EQ(h.src->volume(), 1.0f);
    h.hb->StepFor(len - 2); // half way through the fade-out (it starts 1 s before the end)
    EXPECT_TRUE(h.src->IsPlaying());
    EXPECT_LT(h.src->volume(), 0.8f);
    h.hb->StepFor(0.8); // faded out and stopped, waiting 1.1 s
    EXPECT_FALSE(h.src->IsPlaying());
    h.hb->StepFor(1.0);
    EXPECT_TRUE(h.src->IsPlaying()) << "the preview starts again";

    h.gm->StopMusic(false);
    h.hb->StepFor(1.2);
    EXPECT_FALSE(h.src->IsPlaying());
    // A whole clip length is far longer than the 1.1 s wait between rounds, so a loop that had
    // survived the stop would be playing again here.
    h.hb->StepFor(len);
    EXPECT_FALSE(h.src->IsPlaying()) << "a stop ends the loop";
}

// Both requests name the same file, yet the second gets a clip object of its own, so comparing
// clips tells which preview is on the source.
TEST(Preview, ASecondPreviewWaitsForTheFirstToFadeOut) {
    Home h;
    h.gm->PlayMusicOnline("short.mp3");
    ASSERT_TRUE(h.hb->StepUntil([&] { return h.src->IsPlaying(); }, 2));
    h.hb->StepFor(2.0);
    // This copy keeps the first clip alive, so the second cannot land at the same address and look
    // equal to it.
    auto first = h.src->clip;
    h.gm->PlayMusicOnline("short.mp3");
    EXPECT_TRUE(h.gm->waitingStop);
    h.hb->StepFor(0.5);
    EXPECT_EQ(h.src->clip, first) << "the first preview is still fading out";
    EXPECT_LT(h.src->volume(), 0.8f);
    // Stepping ends as soon as the new clip plays, so the volume read below comes from the very
    // start of its fade-in.
    ASSERT_TRUE(h.hb->StepUntil([&] { return h.src->clip != first && h.src->IsPlaying(); }, 2));
    EXPECT_FALSE(h.gm->waitingStop);
    EXPECT_LT(h.src->volume(), 0.1f) << "the new preview fades in from silence";
}

TEST(Preview, MissingPreviewPlaysNothing) {
    Home h;
    // Set up before the request, so that a line logged at any point of it is caught.
    LogCapture cap;
    h.gm->PlayMusicOnline("absent.mp3");
    h.hb->StepFor(1.0);
    EXPECT_FALSE(h.src->IsPlaying());
    EXPECT_FALSE(h.src->clip);
    EXPECT_TRUE(cap.Contains("Pondjump GroundMusic.PlayMusicOnline ex:"));
}

// Unlike the missing file, this one can be opened and read, so it is the decoding that has to
// fail. Both failures end in the same log line and leave the source without a clip.
TEST(Preview, ADamagedPreviewPlaysNothing) {
    Home h;
    std::FILE* f = std::fopen((h.dir + "/Preview/damaged.mp3").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("RIFF\x10\0\0\0WAVEfmt  not a song at all", f); // bytes arrive, but no MP3
    std::fclose(f);
    LogCapture cap;
    h.gm->PlayMusicOnline("damaged.mp3");
    h.hb->StepFor(1.0);
    EXPECT_FALSE(h.src->IsPlaying());
    EXPECT_FALSE(h.src->clip);
    EXPECT_TRUE(cap.Contains("Pondjump GroundMusic.PlayMusicOnline ex:"));
}

// isLoading is true from the PlayMusic call until the load ends, and a failure has to end it just
// as success does. The second half shows that a new PlayMusic then gets through.
TEST(HomeMusic, ASongThatCannotLoadDoesNotHoldUpTheNextOne) {
    Home h;
    GameObject* p = GameObject::Create("SuperpoweredSDK");
    p->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = p->AddComponent<SuperpoweredSDK>();
    GameObject::Create("Configuration")->AddComponent<Configuration>();
    RemoteFilesData* files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
    GameObject::Create("CoreData")->AddComponent<CoreData>();
    // The songs go in after two frames, so that whatever the new components do in their first
    // frames is over by then.
    h.hb->StepFrames(2);
    SongItemModel gone, good;
    gone.path = h.dir + "/removed-since.mp3"; // an imported song whose file was deleted
    good.path = h.dir + "/Preview/short.mp3";
    // An imported song is looked up by its path, so SetCurrentSong below takes the same string
    // that goes into the list.
    files->localSongList.Put(gone);
    files->localSongList.Put(good);

    LogCapture quiet;
    CoreData::SetCurrentSong(gone.path);
    h.gm->PlayMusic();
    EXPECT_TRUE(h.gm->isLoading);
    h.hb->StepFor(0.5);
    EXPECT_FALSE(sdk->IsPlaying());
    EXPECT_FALSE(h.gm->isLoading) << "a failed load ends the loading";

    CoreData::SetCurrentSong(good.path);
    h.gm->PlayMusic();
    EXPECT_TRUE(h.gm->isLoading) << "the song file is still on its way";
    ASSERT_TRUE(h.hb->StepUntil([&] { return sdk->IsPlaying(); }, 2)) << "the next song plays";
    EXPECT_FALSE(h.gm->isLoading);
}

TEST(HomeMusic, ACatalogueSongOnTheDeviceLoopsAtNormalSpeed) {
    Home h;
    GameObject* p = GameObject::Create("SuperpoweredSDK");
    p->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = p->AddComponent<SuperpoweredSDK>();
    GameObject::Create("Configuration")->AddComponent<Configuration>();
    RemoteFilesData* files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
    GameObject::Create("CoreData")->AddComponent<CoreData>();
    h.hb->StepFrames(2);
    ASSERT_TRUE(files->LoadConfigDataFromText(R"([{"path":"home.mp3","name":"Home","type":"OPEN","version":0}])"));
    // The song's files sit in a data folder of this test's own, never the user's.
    const std::string userData = FileSystem::PersistentDataPath();
    ASSERT_TRUE(FileSystem::SetPersistentDataPath(h.dir + "/data"));
    // The destructor also runs when an ASSERT leaves the test early. It runs before h is
    // destroyed, so the data path no longer points into the folder when Home removes it.
    struct Restore {
        std::string path;
        ~Restore() { FileSystem::SetPersistentDataPath(path); }
    } restore{userData};
    // LocalPath depends on the data path, so this copy has to come after the switch above.
    std::filesystem::copy_file(h.dir + "/Preview/short.mp3", RemoteFilesData::LocalPath("home.mp3"));
    CoreData::SetCurrentSong("home.mp3");
    // At rate 1.3 the 2 s step below would end at 2.6, well beyond the 0.1 allowed around 2.0, so
    // PlayMusic has to put the rate back to 1.
    sdk->SetSpeed(1.3f); // as a run would leave it
    h.gm->PlayMusic();
    ASSERT_TRUE(h.hb->StepUntil([&] { return sdk->IsPlaying(); }, 2)) << "files on the device need no download";
    const float len = sdk->musicLength;
    ASSERT_GT(len, 20.0f);
    h.hb->StepFor(2.0);
    EXPECT_NEAR(sdk->GetPosition(), 2.0f, 0.1f) << "at normal speed";
    // 2.0 + (len - 1.0) makes len + 1.0 seconds of play, so a looping song stands at about 1.0 in
    // its second round.
    h.hb->StepFor(len - 1.0);
    EXPECT_TRUE(sdk->IsPlaying()) << "the home song loops";
    EXPECT_NEAR(sdk->GetPosition(), 1.0f, 0.2f);
}

// A shipped song whose copy out of the package fails leaves its store in ERROR: the home stays
// quiet without holding up the next song (it waited for READY for ever).
TEST(HomeMusic, AShippedSongThatCannotBeCopiedDoesNotHoldUpTheNextOne) {
    Home h;
    GameObject* p = GameObject::Create("SuperpoweredSDK");
    p->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = p->AddComponent<SuperpoweredSDK>();
    GameObject::Create("Configuration")->AddComponent<Configuration>();
    RemoteFilesData* files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
    GameObject::Create("CoreData")->AddComponent<CoreData>();
    h.hb->StepFrames(2);
    ASSERT_TRUE(files->LoadConfigDataFromText(R"([{"path":"home.mp3","name":"Home","type":"OPEN","version":0}])"));
    // The package lists the song, but what stands there is a folder no copy can read.
    std::filesystem::create_directories(h.dir + "/package/home.mp3");
    // packageFolder is static and outlives the test. The old value is copied before it is
    // overwritten, so the guard below can put it back even after a failed ASSERT.
    const std::string package = RemoteFilesData::packageFolder;
    RemoteFilesData::packageFolder = h.dir + "/package";
    struct Restore {
        std::string path;
        ~Restore() { RemoteFilesData::packageFolder = path; }
    } restore{package};
    SongItemModel good;
    good.path = h.dir + "/Preview/short.mp3";
    files->localSongList.Put(good);

    LogCapture quiet;
    CoreData::SetCurrentSong("home.mp3");
    h.gm->PlayMusic();
    h.hb->StepFor(0.3);
    // Shows that the copy was tried and failed; without it, isLoading being false could also mean
    // that no wait ever began.
    EXPECT_EQ(files->currentFileStatus, FILE_DATA_STATUS::ERROR);
    EXPECT_FALSE(h.gm->isLoading) << "a failed copy ends the wait";
    EXPECT_FALSE(sdk->IsPlaying());

    CoreData::SetCurrentSong(good.path);
    h.gm->PlayMusic();
    ASSERT_TRUE(h.hb->StepUntil([&] { return sdk->IsPlaying(); }, 2)) << "the next song plays";
}

// Previews play on audioSource, the home song on the SuperpoweredSDK player. With the first one
// null, ResumeMusic and StopMusic must still reach the second.
TEST(HomeMusic, WithoutAPreviewSourceStopAndResumeStillWork) {
    Home h;
    h.gm->audioSource = nullptr;
    GameObject* p = GameObject::Create("SuperpoweredSDK");
    p->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = p->AddComponent<SuperpoweredSDK>();
    // Loaded on the player directly and not started, so it is ResumeMusic that makes it play.
    sdk->LoadMusic(h.dir + "/Preview/short.mp3", false, false);
    ASSERT_TRUE(h.hb->StepUntil([&] { return sdk->IsReady(); }, 2));
    h.gm->ResumeMusic();
    h.hb->StepFor(1.0);
    ASSERT_TRUE(sdk->IsPlaying());
    h.gm->StopMusic(false);
    h.hb->StepFor(0.5);
    EXPECT_FALSE(sdk->IsPlaying());
}

TEST(HomeMusic, TheCurrentSongPicksUpWhereItStopped) {
    Home h;
    GameObject* p = GameObject::Create("SuperpoweredSDK");
    p->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = p->AddComponent<SuperpoweredSDK>();
    GameObject::Create("Configuration")->AddComponent<Configuration>();
    RemoteFilesData* files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
    GameObject::Create("CoreData")->AddComponent<CoreData>();
    h.hb->StepFrames(2);
    SongItemModel local;
    local.path = h.dir + "/Preview/short.mp3"; // an imported song: its id is its path
    local.name = "Short";
    files->localSongList.Put(local);
    CoreData::SetCurrentSong(local.path);
    // songID and time are static and remember the last home song. The 7 belongs to an id other
    // than local.path, so PlayMusic has to drop it.
    GroundMusic::songID = "";
    GroundMusic::time = 7;

    h.gm->PlayMusic();
    EXPECT_EQ(GroundMusic::songID, local.path);
    EXPECT_EQ(GroundMusic::time, 0.0f) << "another song starts from its beginning";
    ASSERT_TRUE(h.hb->StepUntil([&] { return sdk->IsPlaying(); }, 2));
    h.hb->StepFor(2.0);
    EXPECT_FALSE(h.gm->isLoading);
    EXPECT_NEAR(sdk->GetVolume(), 0.4f, 1e-4f);
    h.gm->StopMusic(false);
    // Read before the next step, because StopMusic notes the position within the call, while the
    // fade-out still has to run.
    float at = GroundMusic::time;
    EXPECT_GT(at, 1.5f);
    h.hb->StepFor(0.5);
    EXPECT_FALSE(sdk->IsPlaying());
    EXPECT_EQ(sdk->GetVolume(), 0.0f);

    // If the remembered position is 2.0, one second at rate 1 gives 3.0; at a left-over 1.3 it
    // would be 3.3 and miss the 0.1 limit.
    sdk->SetSpeed(1.3f); // as a run would leave it
    h.gm->ResumeMusic();
    h.hb->StepFor(1.0);
    EXPECT_TRUE(sdk->IsPlaying());
    EXPECT_NEAR(sdk->GetVolume(), 0.4f, 1e-4f);
    EXPECT_NEAR(sdk->GetPosition(), at + 1.0f, 0.1f) << "rate 1 from the remembered position";

    // The song is stopped after the switch, so the last check concerns PlayMusic alone: it must
    // not start anything.
    Configuration::instance->SetMusicOff();
    h.gm->StopMusic(false);
    h.hb->StepFor(0.5);
    h.gm->PlayMusic();
    h.hb->StepFor(1.0);
    EXPECT_FALSE(sdk->IsPlaying()) << "music switched off plays nothing";
}

} // namespace
} // namespace pj
