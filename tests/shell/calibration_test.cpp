// Audio offset calibration: the maths as a table, the dialog driven through the pointer
// against its own click track, and the music clock taking the stored offset.
#include <gtest/gtest.h>

#include <cmath>

#include "data/audio_offset.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "tuning/remote_variables.h"
#include "audio/superpowered_sdk.h"
#include "engine/engine.h"
#include "gameplay/spawner.h"
#include "shell/audio_calibration.h"
#include "shell/calibration_math.h"
#include "shell/popup_ui.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

std::vector<float> Repeat(float v, int n) { return std::vector<float>(static_cast<size_t>(n), v); }

std::vector<float> Steady(float centre, int n) {
    // A steady player: +-6 ms around the centre.
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(centre + static_cast<float>((i * 7) % 13 - 6));
    return v;
}

TEST(CalibrationMath, TapErrorIsAgainstTheNearestClick) {
    const struct {
        double tap;
        double expected;
    } cases[] = {{1.0, 0.0}, {1.04, 0.04}, {1.56, -0.04}, {1.29, 0.29}, {1.31, -0.29}, {0.9, -0.1}, {12.42, 0.02}};
    for (const auto& c : cases) EXPECT_NEAR(CalibrationMath::TapError(c.tap, 1.0, 0.6), c.expected, 1e-9) << c.tap;
}

TEST(CalibrationMath, MedianOfTheTapsKeptAfterDroppingOutliers) {
    std::vector<float> twoStray = Steady(40, 18);
    twoStray[3] = 250; // a tap on the wrong beat
    twoStray[11] = -180; // a tap far too early
    std::vector<float> early = Steady(-25, 16);
    std::vector<float> uneven;
    for (int i = 0; i < 16; ++i) uneven.push_back(i % 3 == 0 ? 200.0f * static_cast<float>(i % 2 ? 1 : -1) : 10.0f);
    const struct {
        const char* name;
        std::vector<float> taps;
        bool ok;
        float offset;
        int dropped;
    } cases[] = {
        {"all equal", Repeat(30, 16), true, 30, 0},
        {"steady, two stray taps", twoStray, true, 40, 2},
        {"early taps give a negative offset", early, true, -25, 0},
        {"fifteen taps are too few", Repeat(30, 15), false, 0, 0},
        {"over a quarter dropped: too uneven", uneven, false, 0, 6},
        {"even count: the mean of the middle two", {10, 10, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20}, true, 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CalibrationResult r = CalibrationMath::Compute(c.taps);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_NEAR(r.offsetMs, c.offset, 3.5f);
        }
        EXPECT_EQ(r.dropped, c.dropped);
    }
}

TEST(CalibrationMath, TheMadFloorKeepsASteadyPlayersSlightlyOffTap) {
    // Fifteen taps at exactly 20 ms (MAD 0) and one 50 ms off: within 3 x 20 ms, kept.
    std::vector<float> taps = Repeat(20, 15);
    taps.push_back(70);
    const CalibrationResult r = CalibrationMath::Compute(taps);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.dropped, 0);
}

struct CalibrationDialog : ::testing::Test {
    TempDir data;
    std::unique_ptr<ShellGame> g;
    AudioCalibration* dialog = nullptr;
    void SetUp() override {
        ShellOptions o;
        o.firstLaunch = false;
        o.frame = 1.0 / 500; // fine frames, so a tap lands within 2 ms of when it is meant
        g = std::make_unique<ShellGame>(data.path, o);
        ASSERT_TRUE(g->WaitForHome());
        ASSERT_TRUE(g->TapHome("TabBar/TabSettings"));
        g->StepFor(0.4);
        ASSERT_TRUE(g->TapHome("Panels/Settings/ScrollView/AudioOffset"));
        g->StepFor(0.4);
        PopupUI* p = PopupUI::FindOpen("AudioCalibration");
        ASSERT_TRUE(p);
        dialog = dynamic_cast<AudioCalibration*>(p);
        ASSERT_TRUE(dialog);
    }
    // Starts the click track, then taps the disc `late` seconds after each click (a stray tap
    // `stray` seconds off on the listed clicks).
    void TapAlong(double late, std::vector<int> strayClicks = {}, double stray = 0.25) {
        ASSERT_TRUE(g->Tap(dialog->gameObject(), "Window/Start"));
        const double first = Time::unscaledTimeAsDouble + dialog->leadIn - 2.0 / 500; // the Tap stepped two frames
        for (int k = 0; k < dialog->taps && dialog->running(); ++k) {
            const bool off = std::find(strayClicks.begin(), strayClicks.end(), k) != strayClicks.end();
            const double at = first + k * dialog->interval + (off ? stray : late);
            g->StepUntil([&] { return Time::unscaledTimeAsDouble >= at - 1e-6; }, 5);
            ASSERT_TRUE(g->Tap(dialog->gameObject(), "Window/TapArea"));
        }
        g->StepFor(0.1);
    }
};

TEST_F(CalibrationDialog, TappingLateAlongTheClicksStoresThatOffsetAndShowsIt) {
    const int clicksBefore = static_cast<int>(MobileServices::instance().PlayedSounds().size());
    TapAlong(0.045, {4, 9});
    EXPECT_FALSE(dialog->running());
    EXPECT_NEAR(AudioOffset::Ms(), 45, 3) << "the two stray taps are dropped";
    EXPECT_EQ(dialog->value->text, std::to_string(static_cast<int>(std::lround(AudioOffset::Ms()))) + " ms");
    EXPECT_GE(static_cast<int>(MobileServices::instance().PlayedSounds().size()) - clicksBefore, 16) << "a click per beat";
    // The settings row under the dialog shows it too.
    GameObject* row = HomeManager::instance->gameObject()->Find("Panels/Settings/ScrollView/AudioOffset/Value");
    EXPECT_EQ(row->GetComponent<Text>()->text, dialog->value->text);
    ASSERT_TRUE(g->Tap(dialog->gameObject(), "Window/Reset"));
    EXPECT_EQ(AudioOffset::Ms(), 0);
    EXPECT_FALSE(Prefs::Current().HasKey(AudioOffset::kKey));
}

TEST_F(CalibrationDialog, UnevenTappingStoresNothingAndSaysSo) {
    AudioOffset::SetMs(12);
    TapAlong(0.02, {1, 3, 5, 7, 9}, 0.28);
    EXPECT_FLOAT_EQ(AudioOffset::Ms(), 12) << "the old offset stays";
    EXPECT_EQ(dialog->status->text, LocalizationManager::Text("CALIBRATE_UNEVEN"));
}

TEST(AudioOffset, IsItsOwnSettingClampedAndAddedToTheRemoteLatencyByTheMusicClock) {
    TempDir data;
    ShellGame g(data.path); // the first launch: straight into the tutorial's play scene
    ASSERT_TRUE(
        g.StepUntil([] { return Spawner::Intance && SuperpoweredSDK::instance && SuperpoweredSDK::instance->IsReady(); }, 15));
    AudioOffset::SetMs(900);
    EXPECT_EQ(AudioOffset::Ms(), AudioOffset::kLimitMs);
    AudioOffset::SetMs(std::nanf(""));
    EXPECT_EQ(AudioOffset::Ms(), 0);
    AudioOffset::SetMs(40);
    // A tuning refresh leaves it alone: it is no tuning key.
    Engine::FindObjectOfType<RemoteVariables>()->HandleRemoteUpdate();
    EXPECT_FLOAT_EQ(AudioOffset::Ms(), 40);
    const float pos = SuperpoweredSDK::instance->GetPosition();
    EXPECT_NEAR(Spawner::Intance->GetMusicTime(), pos - RemoteVariables::FixLatency() - 0.040f, 1e-5f);
}

} // namespace
} // namespace pj
