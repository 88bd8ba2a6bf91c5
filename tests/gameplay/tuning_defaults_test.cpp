// A first start that never hears from the remote configuration plays with the built-in
// default of every tuning key, and stores it under the key. The table is the game's own list
// of defaults, written out here independently of the code's table; the sideways pairs are
// scene values and stay out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

TEST(TuningDefaults, AFirstStartWithoutAnswerStoresEveryBuiltInDefault) {
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    Prefs::Close();
    auto hb = std::make_unique<HeadlessBackend>();
    GameObject::Create("RemoteVariables")->AddComponent<RemoteVariables>();
    hb->StepFor(1.1); // the forced refresh after a second without an answer
    ASSERT_TRUE(RemoteVariables::loaded());

    struct Float {
        const char* key;
        float value;
    } floats[] = {
        {"BallSpeed", 4.5f},     {"FingerSensitivity", 3.0f}, {"FingerSpeed", 30.0f},       {"CameraFollowSpeed", 30.0f},
        {"JumpHeight", 5.0f},    {"Block_MaxDistance", 4.5f}, {"Block_Span", 9.0f},         {"FixLatency_Superpowered", 0.0f},
        {"UpSpeedMax", 1.2f},    {"Block_DeltaSize", 0.25f},  {"Block_PerfectSize", 0.02f}, {"Block_MaxSize", 6.0f},
        {"Block_MinSize", 1.0f}, {"Block_Sag", 0.65f},        {"Block_MovingTime", 0.6f},   {"PushNewSongDate", 2.0f}};
    struct Int {
        const char* key;
        int value;
    } ints[] = {
        {"Block_Total", 5},         {"UpSpeedFromScore", 30},      {"ContinueMax", 1},          {"Block_EndlessMovingOnly", 1},
        {"Video_LocalSong", 2},     {"EnableCBCrosspromotion", 0}, {"EnablePokkt", 0},          {"PriceBall", 20},
        {"PriceTheme", 20},         {"Tutorial_AdsStar", 2},       {"Block_PerfectTrigger", 5}, {"Block_BadTrigger", 5},
        {"UnlockAllSongs", 0},      {"DiamondsRate", 10},          {"StarBonus", 10},           {"BurstMarketing", 1},
        {"DefaultThemeNew", 5},     {"DiamondsVideoBonus", 20},    {"RateAtScore", 200},        {"RateAtPlayCount", 5},
        {"Unlock_NewChallenge", 5}, {"Distance_Interval", 20},     {"ActiveBanner", 0}};
    struct Text {
        const char* key;
        const char* value;
    } texts[] = {{"DataVersion", "4.0"}, {"LanguageVersion", "2.0"}};

    Prefs& prefs = Prefs::Current();
    for (const Float& f : floats) {
        ASSERT_TRUE(prefs.HasKey(f.key)) << f.key;
        EXPECT_FLOAT_EQ(prefs.GetFloat(f.key, -1), f.value) << f.key;
    }
    for (const Int& i : ints) {
        ASSERT_TRUE(prefs.HasKey(i.key)) << i.key;
        EXPECT_EQ(prefs.GetInt(i.key, -1), i.value) << i.key;
    }
    for (const Text& t : texts) EXPECT_EQ(prefs.GetString(t.key, ""), t.value) << t.key;
    // And what the game reads is what was stored.
    EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 4.5f);
    EXPECT_EQ(RemoteVariables::Video_LocalSong(), 2);
    EXPECT_EQ(RemoteVariables::Tutorial_AdsStar(), 2);
    hb.reset();
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    Prefs::Close();
}

} // namespace
} // namespace pj
