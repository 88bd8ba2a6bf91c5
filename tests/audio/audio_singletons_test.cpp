// The music player and the sound manager live once per process: a later copy removes itself
// and leaves the first in place, and only the first clears the instance when it goes. Effects
// play when no settings store says otherwise; a position before the song's start plays from it.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "platform/headless/headless_backend.h"
#include "mobile/mobile_services.h"

namespace pj {
namespace {

template <class T>
void OneInstance(T*& instance) {
    HeadlessBackend hb;
    GameObject* first = GameObject::Create("First");
    first->AddComponent<AudioSource>();
    T* a = first->AddComponent<T>();
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<AudioSource>();
    second->AddComponent<T>();
    hb.StepFrames(2);
    EXPECT_EQ(instance, a) << "the later copy never takes over";
    EXPECT_EQ(GameObject::FindInScene("Second"), nullptr) << "the later copy is gone";
    ASSERT_NE(GameObject::FindInScene("First"), nullptr);
    Destroy(first);
    hb.StepFrames(1);
    EXPECT_EQ(instance, nullptr);
}

TEST(AudioSingletons, ALaterCopyRemovesItself) {
    {
        SCOPED_TRACE("SuperpoweredSDK");
        OneInstance(SuperpoweredSDK::instance);
    }
    {
        SCOPED_TRACE("SoundManager");
        OneInstance(SoundManager::instance);
    }
}

TEST(SoundEffects, WithoutASettingsStoreEffectsPlay) {
    HeadlessBackend hb;
    MobileServices::instance().ResetForTests();
    ASSERT_EQ(Configuration::instance, nullptr);
    GameObject::Create("SoundManager")->AddComponent<SoundManager>()->PlayStar();
    const auto& played = MobileServices::instance().PlayedSounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], "star");
}

TEST(MusicPlayer, APositionBeforeTheStartPlaysFromTheStart) {
    HeadlessBackend hb;
    GameObject* o = GameObject::Create("SuperpoweredSDK");
    o->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = o->AddComponent<SuperpoweredSDK>();
    sdk->LoadMusic(std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/short.mp3", false, false);
    ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    for (float asked : {-2.0f, -0.001f, 0.0f}) {
        sdk->SetPosition(asked, false);
        EXPECT_EQ(sdk->GetPosition(), 0.0f) << asked;
    }
    sdk->SetPosition(0.25f, false);
    EXPECT_NEAR(sdk->GetPosition(), 0.25f, 1e-4f);
}

} // namespace
} // namespace pj
