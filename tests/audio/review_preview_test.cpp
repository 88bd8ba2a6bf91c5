// Catalogue previews on the home screen: fetched from the data address, looped with fades,
// ended by a stop; a missing preview plays nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/ground_music.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "gameplay/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "services/analytic_helper.h"
#include "services/mobile_services.h"
#include "services/remote_config.h"

namespace pj {
namespace {

// Checks catalogue previews alone, on a headless backend in stepped time. Home serves a scratch
// folder as the data address and wires a GroundMusic to an AudioSource; each test requests a
// preview, steps the clock and reads the source's state, volume and clip.
struct Home {
    std::string dir;
    std::unique_ptr<HeadlessBackend> hb;
    GroundMusic* gm = nullptr;
    AudioSource* src = nullptr;
    Home() {
        // Cleared before the backend is made, because these values are shared by all tests in the
        // process.
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        dir = (std::filesystem::temp_directory_path() / ("pj-preview-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/Preview");
        std::filesystem::copy_file(std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/short.mp3", dir + "/Preview/short.mp3");
        hb = std::make_unique<HeadlessBackend>();
        auto* rv = GameObject::Create("RV")->AddComponent<RemoteVariables>();
        // Set before the first step, so no frame runs with another address.
        rv->DefaultDataPath = "file://" + dir;
        hb->StepFor(1.1);
        GameObject* o = GameObject::Create("GroundMusic");
        src = o->AddComponent<AudioSource>();
        gm = o->AddComponent<GroundMusic>();
        gm->audioSource = src;
    }
    ~Home() {
        // Dropped before the folder it may still be reading from is removed.
        hb.reset();
        std::filesystem::remove_all(dir);
        RemoteVariables::ResetForTests();
        Prefs::Close();
    }
};

TEST(Preview, LoopsWithFadesUntilStopped) {
    Home h;
    h.gm->PlayMusicOnline("short.mp3");
    ASSERT_TRUE(h.hb->StepUntil([&] { return h.src->isPlaying(); }, 2));
    ASSERT_TRUE(h.src->clip);
    const float len = h.src->clip->length(); // about 30 s
    h.hb->StepFor(0.5);
    EXPECT_GT(h.src->volume(), 0.2f);
    EXPECT_LT(h.src->volume(), 0.8f) << "fades in over 1 s";
    h.hb->StepFor(1.0);
    EXPECT_FLOAT_EQ(h.src->volume(), 1.0f);
    // 1.5 s have passed, so this step ends at len - 0.5. The next two end at len + 0.3, inside the
    // 1.1 s wait, and at len + 1.3, just after the restart.
    h.hb->StepFor(len - 2); // half way through the fade-out (it starts 1 s before the end)
    EXPECT_TRUE(h.src->isPlaying());
    EXPECT_LT(h.src->volume(), 0.8f);
    h.hb->StepFor(0.8); // faded out and stopped, waiting 1.1 s
    EXPECT_FALSE(h.src->isPlaying());
    h.hb->StepFor(1.0);
    EXPECT_TRUE(h.src->isPlaying()) << "the preview starts again";

    h.gm->StopMusic(false);
    h.hb->StepFor(1.2);
    EXPECT_FALSE(h.src->isPlaying());
    // Longer than the wait between rounds, so a surviving loop would show.
    h.hb->StepFor(len);
    EXPECT_FALSE(h.src->isPlaying()) << "a stop ends the loop";
}

TEST(Preview, MissingPreviewPlaysNothing) {
    Home h;
    // Has to exist before the request to catch its log line.
    LogCapture cap;
    h.gm->PlayMusicOnline("absent.mp3");
    h.hb->StepFor(1.0);
    EXPECT_FALSE(h.src->isPlaying());
    EXPECT_FALSE(h.src->clip);
    EXPECT_TRUE(cap.Contains("Pondjump GroundMusic.PlayMusicOnline ex:"));
}

} // namespace
} // namespace pj
